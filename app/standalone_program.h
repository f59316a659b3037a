// The standalone program: the window class "OpenGL", then one window after
// another (full screen first; F1 makes the next in the other mode) until
// the user quits.
#ifndef GLIMMORA_APP_STANDALONE_PROGRAM_H
#define GLIMMORA_APP_STANDALONE_PROGRAM_H

#include <windows.h>

struct AppInstance;
struct GlWindow;
struct SceneOptions;

// Runs the program on the module and returns its exit code: -1 when the
// window class cannot be registered, otherwise 0 (also after a window that
// could not be made, with its message).
int runStandaloneProgram(HINSTANCE instance);

// Registers the class "OpenGL" with windowProc; shows its own message on
// failure.
bool registerWindowClass(const AppInstance& application);

// Makes a window in fullscreenMode with a new scene and font, runs its frame
// loop, and takes it down again. True when another window should follow (a
// toggle), false when the program should end.
bool runWindowPass(GlWindow& window);

// The making and taking down of one pass's window: the window in
// fullscreenMode, then its scene (with the given options) and font; false,
// with nothing made, when the window could not be. Closing releases the
// scene and font while their context is current, then the window.
bool openProgramWindow(GlWindow& window, const SceneOptions& options);
void closeProgramWindow(GlWindow& window);

#endif
