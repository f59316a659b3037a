// Windows: creation with WM_CREATE, showing with the first WM_SIZE, the fixed
// frame of decorated windows, rectangles and the user data slot.
#include "foreign_window.h"
#include "platform_internal.h"
#include "wayland/wayland_internal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Frame widths in pixels that AdjustWindowRectEx adds; an X window manager
// draws its own frame, so these are the program's fixed idea of it.
const int sizingBorder = 8;
const int thinBorder = 3;
const int captionHeight = 23;
const int menuHeight = 20;
const char* const recordKey = "glimmora.hwnd";

std::vector<HWND>& liveWindows() {
    static std::vector<HWND> windows;
    return windows;
}

Uint32 sdlFlagsFor(const HWND__& window) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (window.compositorFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (window.style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    if (window.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if (window.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

// Takes the frame that AdjustWindowRectEx would add off the outer rectangle.
void placeClientArea(HWND__& window, int x, int y, int width, int height, bool menu) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, window.style, menu, window.exStyle);
    window.clientX = x - frame.left;
    window.clientY = y - frame.top;
    window.clientWidth = std::max(1, width - (frame.right - frame.left));
    window.clientHeight = std::max(1, height - (frame.bottom - frame.top));
}

// A borderless window over the whole desktop is a full-screen window.
bool coversDesktop(const HWND__& window) {
    RECT desktop;
    if (!(window.style & WS_POPUP) || !platform::desktopRect(&desktop)) return false;
    return window.clientX <= desktop.left && window.clientY <= desktop.top &&
           window.clientX + window.clientWidth >= desktop.right &&
           window.clientY + window.clientHeight >= desktop.bottom;
}

int toPoints(int pixels, double pixelsPerPoint) {
    return static_cast<int>(std::lround(pixels / pixelsPerPoint));
}

// Pixels per point of a window that exists, from its own sizes.
double pixelsPerPointOf(SDL_Window* window) {
    int points = 0, pixels = 0, height = 0;
    SDL_GetWindowSize(window, &points, &height);
    SDL_GetWindowSizeInPixels(window, &pixels, &height);
    return points > 0 && pixels > 0 ? static_cast<double>(pixels) / points : 1.0;
}

void forgetWindow(HWND window) {
    auto& windows = liveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

}  // namespace

bool platform::isLiveWindow(HWND window) {
    auto& windows = liveWindows();
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

HWND platform::windowFromSdlId(Uint32 windowId) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(windowId);
    if (!sdlWindow) return nullptr;
    HWND window = static_cast<HWND>(SDL_GetWindowData(sdlWindow, recordKey));
    return isLiveWindow(window) ? window : nullptr;
}

int platform::liveWindowCount() { return static_cast<int>(liveWindows().size()); }

const std::vector<HWND>& platform::liveWindowList() { return liveWindows(); }

bool platform::remakeSdlWindow(HWND window, const GlFormat& format) {
    if (window->foreignId) return true;  // its owner chose the visual
    if (window->layer) {
        window->format = format;  // EGL's configuration is the layer's own
        return true;
    }
    requestGlFormat(format);
    const double scale = window->pixelsPerPoint;
    int originX = 0, originY = 0;
    platform::primaryMonitorOrigin(originX, originY);
    SDL_Window* made =
        SDL_CreateWindow(window->title.c_str(), originX + toPoints(window->clientX, scale),
                         originY + toPoints(window->clientY, scale),
                         std::max(1, toPoints(window->clientWidth, scale)),
                         std::max(1, toPoints(window->clientHeight, scale)), sdlFlagsFor(*window));
    if (!made) return false;
    if (window->sdlWindow) SDL_DestroyWindow(window->sdlWindow);
    platform::attachSdlWindow(window, made);
    window->format = format;
    return true;
}

void platform::attachSdlWindow(HWND window, SDL_Window* sdlWindow) {
    SDL_SetWindowData(sdlWindow, recordKey, window);
    window->sdlWindow = sdlWindow;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    WNDPROC procedure = platform::classProcedure(className);
    // A layer surface is made without SDL.
    const bool layer = platform::isLayerParent(parent);
    if (!procedure || (!layer && !platform::openVideo())) return nullptr;

    HWND window = new HWND__;
    window->procedure = procedure;
    window->style = style;
    window->exStyle = exStyle;
    window->title = windowName ? windowName : "";
    window->deviceContext.window = window;
    placeClientArea(*window, x, y, width, height, menu != nullptr);
    window->pixelsPerPoint = platform::newWindowPixelsPerPoint();
    window->compositorFullscreen = platform::onWayland() && coversDesktop(*window);
    bool made = false;
    if (layer)
        made = platform::makeLayerSurface(window);
    else if (platform::isForeignParent(parent, style))
        made = platform::adoptForeignWindow(window, parent);
    else
        made = platform::remakeSdlWindow(window, platform::defaultGlFormat());
    if (!made) {
        delete window;
        return nullptr;
    }
    liveWindows().push_back(window);
    platform::updateIdleInhibit();
    platform::applyCursorVisibility();

    CREATESTRUCTA creation{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (!platform::isLiveWindow(window)) return FALSE;
    SendMessageA(window, WM_DESTROY, 0, 0);
    forgetWindow(window);
    platform::discardMessagesFor(window);
    if (window->layer)
        platform::destroyLayerSurface(window);
    else
        SDL_DestroyWindow(window->sdlWindow);
    delete window;
    platform::updateIdleInhibit();
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    if (!platform::isLiveWindow(window)) return FALSE;
    if (window->foreignId) return platform::showForeignWindow(window);
    if (window->layer) return platform::showLayerWindow(window);
    BOOL wasVisible = (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(window->sdlWindow);
        break;
    case SW_MINIMIZE:
        SDL_MinimizeWindow(window->sdlWindow);
        platform::sendSizeMessage(window, SIZE_MINIMIZED);
        break;
    default:  // SW_SHOWNORMAL, SW_RESTORE and the other showing commands
        SDL_ShowWindow(window->sdlWindow);
        if (command == SW_RESTORE) SDL_RestoreWindow(window->sdlWindow);
        SDL_RaiseWindow(window->sdlWindow);
        platform::sendSizeMessage(
            window, (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED
                                                                                   : SIZE_RESTORED);
        break;
    }
    return wasVisible;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD) {
    if (!rect) return FALSE;
    int border = 0;
    if (style & WS_THICKFRAME)
        border = sizingBorder;
    else if ((style & WS_CAPTION) || (style & WS_POPUP) == 0)
        border = thinBorder;  // overlapped windows always have at least a thin border
    int top =
        border + ((style & WS_CAPTION) == WS_CAPTION ? captionHeight : 0) + (menu ? menuHeight : 0);
    rect->left -= border;
    rect->right += border;
    rect->top -= top;
    rect->bottom += border;
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (platform::isDesktopWindow(window)) return platform::desktopRect(rect);
    if (!platform::isLiveWindow(window)) return FALSE;
    if (window->layer) {
        int width = 0, height = 0;
        platform::layerDrawableSize(window, width, height);
        *rect = RECT{0, 0, width, height};
        return TRUE;
    }
    int x = 0, y = 0, width = 0, height = 0, originX = 0, originY = 0;
    SDL_GetWindowPosition(window->sdlWindow, &x, &y);
    platform::primaryMonitorOrigin(originX, originY);
    x -= originX;
    y -= originY;
    SDL_GetWindowSizeInPixels(window->sdlWindow, &width, &height);
    double scale = pixelsPerPointOf(window->sdlWindow);
    x = static_cast<int>(std::lround(x * scale));
    y = static_cast<int>(std::lround(y * scale));
    *rect = RECT{x, y, x + width, y + height};
    return AdjustWindowRectEx(rect, window->style, FALSE, window->exStyle);
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (platform::isDesktopWindow(window)) return platform::desktopRect(rect);
    if (!platform::isLiveWindow(window)) return platform::foreignClientRect(window, rect);
    int width = 0, height = 0;
    if (window->layer)
        platform::layerDrawableSize(window, width, height);
    else
        SDL_GL_GetDrawableSize(window->sdlWindow, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL IsWindow(HWND window) { return platform::isLiveWindow(window) ? TRUE : FALSE; }

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    if (!platform::isLiveWindow(window) || index != GWLP_USERDATA) return 0;
    LONG_PTR previous = window->userData;
    window->userData = value;
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    if (!platform::isLiveWindow(window) || index != GWLP_USERDATA) return 0;
    return window->userData;
}
