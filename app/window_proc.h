// The procedure of the program's window class: binds each window to its
// GlWindow record, tracks visibility and size, and carries out the keys.
#ifndef GLIMMORA_APP_WINDOW_PROC_H
#define GLIMMORA_APP_WINDOW_PROC_H

#include <windows.h>

struct GlWindow;

// Posted to the window to ask for the other display mode.
const UINT MSG_TOGGLE_FULLSCREEN = WM_USER + 1;

LRESULT CALLBACK windowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam);

// A key pressed in the window: Escape quits, P asks for a snapshot of the
// next frame, T shows or hides the statistics, F1 asks for the other mode;
// every other key goes to the scene. A window whose scene could not be made
// takes only its own commands.
void pressKey(GlWindow& window, int keyCode);

// Ends the message loop and, with keepRunning cleared, the program.
void requestQuit(GlWindow& window);
// Ends the message loop so the outer loop makes the window in the other mode.
void requestToggleFullscreen(GlWindow& window);

#endif
