// The program as a screen-saver hack: it draws the scene into the window the
// saver host gives it, at that window's size, until the host stops it.
#ifndef GLIMMORA_APP_SAVER_MODE_H
#define GLIMMORA_APP_SAVER_MODE_H

#include <windows.h>

struct AppInstance;
struct GlWindow;
struct HackOptions;
struct Kaleidoscope;

// Runs the hack and returns the process exit code: 0 when it was asked to
// stop (SIGTERM or SIGINT, or a close), 1 when it had nowhere to draw (no
// such window, no OpenGL on it) or its window was destroyed under it; each
// failure prints one line "Error: ..." on standard error. The record must
// name its AppInstance, title and colour depth; the window class is
// registered and unregistered here. Takes no keys and leaves the cursor and
// the system's screen saver alone.
int runSaver(GlWindow& window, const HackOptions& options);

// The scene's starting settings from the options.
void applyHackOptions(Kaleidoscope& scene, const HackOptions& options);

#endif
