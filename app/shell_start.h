// How the shell starts: the records and process-wide state the outer loop
// runs on, set the same way by the program's entry and by the tests.
#ifndef GLIMMORA_APP_SHELL_START_H
#define GLIMMORA_APP_SHELL_START_H

#include <windows.h>

struct AppInstance;
struct GlWindow;

// What differs between starts: the module, the desktop the windows are made
// for and the mode of the first window.
struct ShellStart {
    HINSTANCE instance;
    int desktopWidth;   // pixels
    int desktopHeight;  // pixels
    int fullscreen;     // 1: the first window covers the desktop
};

// The program's start: its module, the desktop as GetWindowRect of the
// desktop window reports it, the first window full screen.
ShellStart programShellStart(HINSTANCE instance);

// Sets up what the outer loop runs on, before the window class is
// registered: currentWindow points at the window record and programInstance
// is the module; the application record holds the module and the class name
// "OpenGL"; the window record is zero-filled, then given the desktop size,
// the application record, the title "Glimmora", 32 colour bits and the first
// mode; keepRunning is 1, fullscreenMode the first mode and the statistics
// overlay hidden. Both records must outlive every window of the run.
void startShell(const ShellStart& start, AppInstance& application, GlWindow& window);

#endif
