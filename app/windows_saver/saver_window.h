// The screen saver's drawing windows: full screen on every monitor, or a
// preview inside a window of another program. Each draws the kaleidoscope
// with the stored settings until the saver should end.
#ifndef GLIMMORA_APP_WINDOWS_SAVER_SAVER_WINDOW_H
#define GLIMMORA_APP_WINDOWS_SAVER_SAVER_WINDOW_H

#include <windows.h>

#include "app/windows_saver/saver_settings.h"

// How far (in pixels, along either axis) the cursor may drift from where it
// was at the start before the full-screen saver ends.
const int saverMouseSlack = 4;

// Covers every monitor with a top-most tool window of its own, each with its
// own scene (a whole figure centred on that monitor, at its size), hides the
// cursor and draws until a key, a mouse button, a mouse move of more than
// saverMouseSlack pixels or the loss of activation to another program, on
// any of them; refuses the system's requests to start the screen saver or to
// close through the system menu. Returns the process exit code: 0, or 1
// after a message when no GL window could be made.
int runFullScreenSaver(HINSTANCE instance, const SaverSettings& settings);

// Draws in a child window of parent at (0, 0) that keeps the parent's client
// size, reads no keys, and ends when the parent (or the child with it) is
// gone. Returns the process exit code: 0 also when parent is no window at
// all, as the system may hand over one that has just closed; 1 after a
// message when no GL window could be made.
int runPreviewSaver(HINSTANCE instance, HWND parent, const SaverSettings& settings);

#endif
