// Windows drawn into another program's X window (a screen-saver host's),
// through SDL's foreign-window support: SDL's side of them. What concerns
// the X window itself (taking it over, following whether it can be seen and
// its end, holding the server while the driver asks about it) is the X11
// backend's.
#include "platform/sdl/sdl_internal.h"
#include "platform/x11/x11_foreign_window.h"

namespace {

bool adopt(HWND window, HWND parent) {
    SDL_Window* made = platform::adoptForeignWindow(window, parent);
    if (!made) return false;
    platform::attachSdlWindow(window, made);
    return true;
}

void destroy(HWND window) {
    platform::destroySdlWindow(window);
    platform::forgetForeignWindow(window);
}

// Its owner chose the visual.
bool applyFormat(HWND, const GlFormat&) { return true; }

// The driver asks for the drawable's size here: the window must still exist
// while it does.
bool makeCurrent(HWND window, void* context) {
    platform::ForeignWindowHold hold(window);
    if (!hold.windowExists()) return false;
    return SDL_GL_MakeCurrent(window->sdl->window, static_cast<SDL_GLContext>(context)) == 0;
}

void swapBuffers(HWND window) {
    SDL_Window* shown = window->sdl->window;
    SDL_GL_SwapWindow(shown);
    if (SDL_GL_GetCurrentWindow() == shown && SDL_GL_GetCurrentContext() &&
        !platform::beginForeignFrame(window))
        SDL_GL_MakeCurrent(shown, nullptr);
}

}  // namespace

const platform::WindowKind platform::foreignWindowKind = {
    "foreign X11",    adopt,         destroy,          showForeignWindow,
    sdlDrawableSize,  sdlWindowRect, closestSdlFormat, applyFormat,
    createSdlContext, makeCurrent,   deleteSdlContext, swapBuffers,
};
