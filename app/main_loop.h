// The run of one window: its class, the message loop and the frame driver.
#ifndef GLIMMORA_APP_MAIN_LOOP_H
#define GLIMMORA_APP_MAIN_LOOP_H

#include <windows.h>

struct AppInstance;
struct GlWindow;

// Registers the class "OpenGL" with windowProc; shows its own message on
// failure.
bool registerWindowClass(const AppInstance& application);

// Makes a window in fullscreenMode with a new scene and font, runs its
// message loop, and takes it down again. True when another window should
// follow (a toggle), false when the program should end.
bool runWindowPass(GlWindow& window);

// Empties the queue before every frame, draws while the window is visible
// and sleeps in WaitMessage while it is minimised; returns on WM_QUIT, after
// one more frame when snapshots are still asked for.
void runMessageLoop(GlWindow& window);

// Draws, presents and paces one frame; each snapshot asked for since the
// last frame is this frame as presented, overlay included.
void drawFrame(GlWindow& window);

#endif
