/*
 * Turns window messages into changes to a GlWindow and the shared flags. windowProc finds the
 * window's record and routes sizes, keys and system commands; pressKey handles the program's own
 * keys and leaves the rest to the scene. Nothing here destroys a window: a quit and a toggle both
 * post WM_QUIT, and keepRunning, which only the quit clears, tells the outer loop whether to go
 * on.
 */
#include "app/window_proc.h"

#include "app/app_state.h"
#include "app/gl_window.h"
#include "render/kaleidoscope.h"

namespace {

// Key codes from 256 up are not keys the window knows.
const WPARAM keyCodeLimit = 256;
// Windows uses the low four bits of a system command itself, so 0xF142 has to compare as 0xF140,
// SC_SCREENSAVE.
const WPARAM systemCommandMask = 0xFFF0;

LRESULT resize(GlWindow& window, HWND windowHandle, WPARAM kind, LPARAM lParam) {
    switch (kind) {
    case SIZE_RESTORED:
    case SIZE_MAXIMIZED:
        window.visible = 1;
        reshapeCurrentScene(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case SIZE_MINIMIZED:
        window.visible = 0;
        return 0;
    default:
        return DefWindowProcA(windowHandle, WM_SIZE, kind, lParam);
    }
}

LRESULT toggleFullscreen(HWND windowHandle, WPARAM wParam, LPARAM lParam) {
    fullscreenMode = fullscreenMode == 1 ? 0 : 1;
    // keepRunning stays as it was, so this ends the window and not the program.
    PostMessageA(windowHandle, WM_QUIT, 0, 0);
    return DefWindowProcA(windowHandle, MSG_TOGGLE_FULLSCREEN, wParam, lParam);
}

bool refusedSystemCommand(WPARAM wParam) {
    WPARAM command = wParam & systemCommandMask;
    return command == SC_SCREENSAVE || command == SC_MONITORPOWER;
}

}  // namespace

LRESULT CALLBACK windowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam) {
    GlWindow* window = windowRecord<GlWindow>(windowHandle, message, lParam);
    if (!window) return DefWindowProcA(windowHandle, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        return resize(*window, windowHandle, wParam, lParam);
    case WM_CLOSE:
        requestQuit(*window);  // the outer loop destroys the window
        return 0;
    case WM_KEYDOWN:
        if (wParam >= keyCodeLimit) break;
        pressKey(*window, static_cast<int>(wParam));
        return 0;
    case WM_KEYUP:
        if (wParam >= keyCodeLimit) break;
        return 0;
    case WM_SYSCOMMAND:
        // Returning without the default handling is what keeps the screen saver and monitor
        // power-down from starting.
        if (refusedSystemCommand(wParam)) return 0;
        break;
    case MSG_TOGGLE_FULLSCREEN:
        return toggleFullscreen(windowHandle, wParam, lParam);
    default:
        break;
    }
    return DefWindowProcA(windowHandle, message, wParam, lParam);
}

void pressKey(GlWindow& window, int keyCode) {
    switch (keyCode) {
    case VK_ESCAPE:
        requestQuit(window);
        break;
    case 'P':
        // A count, not a flag, so repeated presses add up; without a scene the press is dropped.
        if (window.scene) ++window.snapshotsRequested;
        break;
    case 'T':
        showStats = !showStats;
        break;
    case VK_F1:
        requestToggleFullscreen(window);
        break;
    default:
        if (window.scene) window.scene->handleKey(keyCode);
        break;
    }
}

void requestQuit(GlWindow& window) {
    PostMessageA(window.windowHandle, WM_QUIT, 0, 0);
    keepRunning = 0;
}

void requestToggleFullscreen(GlWindow& window) {
    PostMessageA(window.windowHandle, MSG_TOGGLE_FULLSCREEN, 0, 0);
}
