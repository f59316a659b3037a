/*
 * Gives the extern path switch its single definition and starting value.
 */
#include "render/frame_path.h"

FramePath framePath = FramePath::fast;
