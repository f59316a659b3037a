#ifndef GLIMMORA_TOOLS_DISC_ART_H
#define GLIMMORA_TOOLS_DISC_ART_H

#include "tools/gray_image.h"

// The strip the tiles are cut from: eight 64 x 64 soft white shapes on black,
// left to right star, glow, ring, hooked disc, pinwheel, cored glow, swirled
// ring, spiral.
GrayImage drawDiscStrip();

#endif
