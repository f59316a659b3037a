// The program's one window with its OpenGL context, made full screen or
// windowed, and the hook through which a new client size reaches the scene.
#ifndef GLIMMORA_APP_GL_WINDOW_H
#define GLIMMORA_APP_GL_WINDOW_H

#include <windows.h>

struct Kaleidoscope;

struct AppInstance {
    HINSTANCE instance;
    const char* className;
};

// One record for the whole run, reused by every window the outer loop makes.
struct GlWindow {
    Kaleidoscope* scene;  // the current window's scene; owned by the outer loop
    HWND windowHandle;
    HDC deviceContext;
    HGLRC glContext;
    AppInstance* appInstance;
    const char* title;
    int width;   // of the desktop, in pixels
    int height;  // of the desktop, in pixels
    int colorBits;
    int fullscreen;  // creation takes exactly 1 as full screen
    int visible;     // cleared while the window is minimised
    // P presses not yet served: the next frame drawn is saved once for each.
    int snapshotsRequested;
    // Set for a screen saver's window: the window is made as a child of this
    // one at the size in width and height, with no change to the cursor.
    HWND parent;
};

// The record of the running window; set first thing at entry.
extern GlWindow* currentWindow;

// The client size a new window asks for: the desktop in full screen, a
// little less windowed so the frame and a taskbar fit; a child window fills
// the width and height it was given.
int requestedClientWidth(const GlWindow& window);
int requestedClientHeight(const GlWindow& window);

// 1 when the window is shown with its context current, 0 (and nothing of it
// left) on failure.
int createGlWindow(GlWindow& window);
int destroyGlWindow(GlWindow& window);
// Gives the record's window and device context the pixel format of
// colorBits and a GL context, and makes it current. On failure the context
// is gone again; the window and device context are the caller's to release.
bool attachGlContext(GlWindow& window);
void reshapeCurrentScene(int width, int height);

#endif
