// The procedure of the program's window class: binds each window to its
// GlWindow record, tracks visibility and size, and carries out the keys.
#ifndef GLIMMORA_APP_WINDOW_PROC_H
#define GLIMMORA_APP_WINDOW_PROC_H

#include <windows.h>

struct GlWindow;

// Posted to the window to ask for the other display mode.
const UINT MSG_TOGGLE_FULLSCREEN = WM_USER + 1;

LRESULT CALLBACK windowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the message loop and, with keepRunning cleared, the program.
void requestQuit(GlWindow& window);
// Ends the message loop so the outer loop makes the window in the other mode.
void requestToggleFullscreen(GlWindow& window);

#endif
