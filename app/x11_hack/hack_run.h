// The program as an X11 screen-saver hack: it draws the scene into the
// window the saver host gives it (or the root window), at that window's
// size, until the host stops it.
#ifndef GLIMMORA_APP_X11_HACK_HACK_RUN_H
#define GLIMMORA_APP_X11_HACK_HACK_RUN_H

#include <windows.h>

struct HackOptions;
struct Kaleidoscope;

// Runs the hack on the module and returns the process exit code: 0 when it
// was asked to stop (SIGTERM or SIGINT, or a close), 1 when it had nowhere
// to draw (no such window, no OpenGL on it) or its window was destroyed
// under it; each failure prints one line "Error: ..." on standard error,
// after a line for each of the options' warnings. Takes no keys and leaves
// the cursor and the system's screen saver alone.
int runHack(HINSTANCE instance, const HackOptions& options);

// The scene's starting settings from the options.
void applyHackOptions(Kaleidoscope& scene, const HackOptions& options);

#endif
