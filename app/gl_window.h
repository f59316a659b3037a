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
    // A line of the host's own under the statistics overlay's (a page's
    // pixel ratio); null for none.
    const char* statisticsLine;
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
// Releases the GL context and the device context, destroys the window, and
// gives back the display and the cursor a full-screen window took.
int destroyGlWindow(GlWindow& window);
// For a record whose windowHandle was just made: takes its device context,
// gives it the pixel format of colorBits and a GL context, and makes that
// current. On failure the window is destroyed and nothing of it is left.
bool attachDeviceAndGlContext(GlWindow& window);
// Lets go of the GL context and the device context but leaves the window.
// A window that has already gone (a host may destroy it) is not asked for
// anything: the record's windowHandle must then be null.
void releaseGlContext(GlWindow& window);
void reshapeCurrentScene(int width, int height);

// Window procedures find their record through the window: at WM_CREATE it
// is the record CreateWindowExA was given, stored for every later message;
// null for messages before WM_CREATE.
template <typename Record>
Record* windowRecord(HWND windowHandle, UINT message, LPARAM lParam) {
    if (message == WM_CREATE) {
        const CREATESTRUCTA* created = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(windowHandle, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    return reinterpret_cast<Record*>(GetWindowLongPtrA(windowHandle, GWLP_USERDATA));
}

#endif
