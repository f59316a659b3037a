/*
 * Defines the shell's shared settings with their starting values, full screen among them.
 */
#include "app/app_state.h"

int keepRunning = 0;
int fullscreenMode = 1;
BitmapFont* overlayFont = nullptr;
bool showStats = false;
