/*
 * Makes a window together with its OpenGL context and takes both down again. Creation opens the
 * window, takes its device context, sets a pixel format, creates the GL context and makes it
 * current, and only then calls ShowWindow. Teardown goes the other way, since the contexts must be
 * let go while the window handle is still valid. The size helpers serve both the window's creation
 * and the first reshape, so the two agree.
 */
#include "app/gl_window.h"

#include "render/kaleidoscope.h"

GlWindow* currentWindow = nullptr;

namespace {

// How much smaller than the desktop the windowed client area is.
const int windowedWidthMargin = 8;
const int windowedHeightMargin = 64;
const BYTE depthBits = 16;

const DWORD fullscreenStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD fullscreenExStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;
const DWORD windowedStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD windowedExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;

bool isFullscreen(const GlWindow& window) { return window.fullscreen == 1; }
bool isChild(const GlWindow& window) { return window.parent != nullptr; }

PIXELFORMATDESCRIPTOR pixelFormatFor(const GlWindow& window) {
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    // The descriptor's field is one byte, so only the low eight bits count: 32 stays 32, while 256
    // would become 0.
    descriptor.cColorBits = static_cast<BYTE>(window.colorBits & 0xFF);
    descriptor.cDepthBits = depthBits;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;
}

// Makes the hidden window with the outer size of the mode; the full-screen
// cursor is hidden first.
HWND openWindow(GlWindow& window) {
    DWORD style = windowedStyle;
    DWORD exStyle = windowedExStyle;
    // This is the client size at first; only the windowed branch grows it by the frame. A
    // 1920x1080 desktop gives a windowed client area of 1912x1016.
    RECT outer = {0, 0, requestedClientWidth(window), requestedClientHeight(window)};
    // Tested before full screen, so a child never becomes topmost or hides the cursor, even when
    // its record says fullscreen 1.
    if (isChild(window)) {
        style = WS_CHILD | WS_VISIBLE;
        exStyle = 0;
    } else if (isFullscreen(window)) {
        style = fullscreenStyle;
        exStyle = fullscreenExStyle;
        ShowCursor(FALSE);
    } else {
        // Moves left and top below zero to make room for the frame, which is why the size below is
        // taken as differences.
        AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, exStyle);
    }
    return CreateWindowExA(exStyle, window.appInstance->className, window.title, style, 0, 0,
                           outer.right - outer.left, outer.bottom - outer.top, window.parent,
                           nullptr, window.appInstance->instance, &window);
}

// Gives the record's window and device context the pixel format of
// colorBits and a GL context, and makes it current. On failure the context
// is gone again.
bool attachGlContext(GlWindow& window) {
    PIXELFORMATDESCRIPTOR descriptor = pixelFormatFor(window);
    int format = ChoosePixelFormat(window.deviceContext, &descriptor);
    // The format has to be set before wglCreateContext, and Windows lets a window's pixel format
    // be set only once.
    if (format == 0 || !SetPixelFormat(window.deviceContext, format, &descriptor)) return false;
    window.glContext = wglCreateContext(window.deviceContext);
    if (!window.glContext) return false;
    if (!wglMakeCurrent(window.deviceContext, window.glContext)) {
        wglDeleteContext(window.glContext);
        window.glContext = nullptr;
        return false;
    }
    return true;
}

}  // namespace

bool attachDeviceAndGlContext(GlWindow& window) {
    window.deviceContext = GetDC(window.windowHandle);
    if (window.deviceContext && attachGlContext(window)) return true;
    // Must come before DestroyWindow: ReleaseDC needs the handle, which is cleared only
    // afterwards.
    releaseGlContext(window);
    DestroyWindow(window.windowHandle);
    window.windowHandle = nullptr;
    return false;
}

void releaseGlContext(GlWindow& window) {
    if (window.glContext) {
        // Unbinds the context from this thread before it is deleted.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(window.glContext);
        window.glContext = nullptr;
    }
    if (window.deviceContext && window.windowHandle)
        ReleaseDC(window.windowHandle, window.deviceContext);
    window.deviceContext = nullptr;
}

int requestedClientWidth(const GlWindow& window) {
    return isChild(window) || isFullscreen(window) ? window.width
                                                   : window.width - windowedWidthMargin;
}

int requestedClientHeight(const GlWindow& window) {
    return isChild(window) || isFullscreen(window) ? window.height
                                                   : window.height - windowedHeightMargin;
}

int createGlWindow(GlWindow& window) {
    window.windowHandle = openWindow(window);
    // When no window was made, the attach is skipped; when the attach fails, it has already
    // destroyed the window.
    if (!window.windowHandle || !attachDeviceAndGlContext(window)) return 0;
    ShowWindow(window.windowHandle, SW_SHOWNORMAL);
    window.visible = 1;
    // The outer loop makes the scene after the window, so no scene is there to
    // take this size yet; the new scene is built for the same size.
    reshapeCurrentScene(requestedClientWidth(window), requestedClientHeight(window));
    return 1;
}

int destroyGlWindow(GlWindow& window) {
    releaseGlContext(window);
    if (window.windowHandle) {
        DestroyWindow(window.windowHandle);
        window.windowHandle = nullptr;
    }
    // A child changed neither display nor cursor, so it gives nothing back. ShowCursor keeps a
    // count, so this TRUE balances the FALSE in openWindow.
    if (window.fullscreen && !isChild(window)) {
        ChangeDisplaySettingsA(nullptr, 0);
        ShowCursor(TRUE);
    }
    return 1;
}

void reshapeCurrentScene(int width, int height) {
    if (currentWindow && currentWindow->scene) currentWindow->scene->reshape(width, height);
}
