// The program's own windows over SDL: made hidden with the GL format of
// their pixel format (SDL picks the GL visual when it makes a window, so a
// window is made again when the format changes), shown, sized and placed.
#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_internal.h"

namespace {

const char* const recordKey = "glimmora.hwnd";

Uint32 sdlFlagsFor(const HWND__& window) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (window.sdl->compositorFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (window.style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    if (window.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if (window.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (window.exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
    return flags;
}

// A borderless window over the whole desktop is a full-screen window; a
// tool window (a shell's helper, sized by it) never is.
bool coversDesktop(const HWND__& window) {
    RECT desktop;
    if (!(window.style & WS_POPUP) || (window.exStyle & WS_EX_TOOLWINDOW) ||
        !platform::desktopRect(&desktop))
        return false;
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

// Makes the SDL window for the record with the given GL format; false (and
// the record's old SDL window kept) when SDL refuses.
bool remakeSdlWindow(HWND window, const GlFormat& format) {
    platform::requestGlFormat(format);
    const double scale = window->sdl->pixelsPerPoint;
    int originX = 0, originY = 0;
    platform::primaryMonitorOrigin(originX, originY);
    SDL_Window* made =
        SDL_CreateWindow(window->title.c_str(), originX + toPoints(window->clientX, scale),
                         originY + toPoints(window->clientY, scale),
                         std::max(1, toPoints(window->clientWidth, scale)),
                         std::max(1, toPoints(window->clientHeight, scale)), sdlFlagsFor(*window));
    if (!made) return false;
    if (window->sdl->window) SDL_DestroyWindow(window->sdl->window);
    platform::attachSdlWindow(window, made);
    window->format = format;
    return true;
}

bool makeSdlWindow(HWND window, HWND) {
    window->sdl = new platform::SdlWindow;
    window->sdl->pixelsPerPoint = platform::newWindowPixelsPerPoint();
    window->sdl->compositorFullscreen = platform::onWayland() && coversDesktop(*window);
    if (remakeSdlWindow(window, platform::defaultGlFormat())) return true;
    delete window->sdl;
    window->sdl = nullptr;
    return false;
}

BOOL showSdlWindow(HWND window, int command) {
    SDL_Window* shown = window->sdl->window;
    BOOL wasVisible = (SDL_GetWindowFlags(shown) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(shown);
        break;
    case SW_MINIMIZE:
        SDL_MinimizeWindow(shown);
        platform::sendSizeMessage(window, SIZE_MINIMIZED);
        break;
    default:  // SW_SHOWNORMAL, SW_RESTORE and the other showing commands
        SDL_ShowWindow(shown);
        if (command == SW_RESTORE) SDL_RestoreWindow(shown);
        if (command != SW_SHOWNOACTIVATE) SDL_RaiseWindow(shown);
        platform::sendSizeMessage(window, (SDL_GetWindowFlags(shown) & SDL_WINDOW_MAXIMIZED)
                                              ? SIZE_MAXIMIZED
                                              : SIZE_RESTORED);
        break;
    }
    return wasVisible;
}

// SDL fixes the GL visual when it makes a window, so a format other than the
// one the window was made with means making the (still hidden) window again.
bool applySdlFormat(HWND window, const GlFormat& format) {
    return window->format == format || remakeSdlWindow(window, format);
}

bool makeSdlContextCurrent(HWND window, void* context) {
    return SDL_GL_MakeCurrent(window->sdl->window, static_cast<SDL_GLContext>(context)) == 0;
}

void swapSdlBuffers(HWND window) { SDL_GL_SwapWindow(window->sdl->window); }

}  // namespace

const platform::WindowKind platform::sdlWindowKind = {
    "SDL",
    makeSdlWindow,
    destroySdlWindow,
    showSdlWindow,
    sdlDrawableSize,
    sdlWindowRect,
    closestSdlFormat,
    applySdlFormat,
    createSdlContext,
    makeSdlContextCurrent,
    deleteSdlContext,
    swapSdlBuffers,
};

HWND platform::windowFromSdlId(Uint32 windowId) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(windowId);
    if (!sdlWindow) return nullptr;
    HWND window = static_cast<HWND>(SDL_GetWindowData(sdlWindow, recordKey));
    return isLiveWindow(window) ? window : nullptr;
}

void platform::attachSdlWindow(HWND window, SDL_Window* sdlWindow) {
    if (!window->sdl) window->sdl = new SdlWindow;
    SDL_SetWindowData(sdlWindow, recordKey, window);
    window->sdl->window = sdlWindow;
}

void platform::destroySdlWindow(HWND window) {
    if (!window->sdl) return;
    SDL_DestroyWindow(window->sdl->window);
    delete window->sdl;
    window->sdl = nullptr;
}

void platform::sdlDrawableSize(HWND window, int& width, int& height) {
    SDL_GL_GetDrawableSize(window->sdl->window, &width, &height);
}

BOOL platform::sdlWindowRect(HWND window, LPRECT rect) {
    SDL_Window* shown = window->sdl->window;
    int x = 0, y = 0, width = 0, height = 0, originX = 0, originY = 0;
    SDL_GetWindowPosition(shown, &x, &y);
    primaryMonitorOrigin(originX, originY);
    x -= originX;
    y -= originY;
    SDL_GetWindowSizeInPixels(shown, &width, &height);
    double scale = pixelsPerPointOf(shown);
    x = static_cast<int>(std::lround(x * scale));
    y = static_cast<int>(std::lround(y * scale));
    *rect = RECT{x, y, x + width, y + height};
    return AdjustWindowRectEx(rect, window->style, FALSE, window->exStyle);
}
