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

// Draws, presents and paces one frame: presentFrame, then the scene's delay.
void drawFrame(GlWindow& window);

// Draws and presents one frame without pacing; each snapshot asked for since
// the last frame is this frame as presented, overlay included.
void presentFrame(GlWindow& window);

// For a window about to end: snapshots still asked for get one more frame
// (none when the window is minimised), and no request is left.
void finishSnapshots(GlWindow& window);

#endif
