#ifndef GLIMMORA_TESTS_OFFSCREEN_VIDEO_H
#define GLIMMORA_TESTS_OFFSCREEN_VIDEO_H

#include <cstdlib>

// Real windows without an X server: SDL's offscreen driver (EGL on Mesa)
// stands in for the display. Call before the platform first opens video.
inline void useOffscreenVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

#endif
