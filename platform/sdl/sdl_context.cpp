// GL contexts and pixel formats over SDL's GL support.
#include "platform/sdl/sdl_internal.h"

namespace {

// Whether the driver has stereo visuals: SDL can only tell by making a
// window, so one hidden window is tried, once per process (Mesa never has).
bool stereoAvailable() {
    static int available = -1;
    if (available < 0) {
        GlFormat probe = platform::defaultGlFormat();
        probe.stereo = true;
        platform::requestGlFormat(probe);
        SDL_Window* window =
            SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        available = window ? 1 : 0;
        if (window) SDL_DestroyWindow(window);
    }
    return available == 1;
}

}  // namespace

GlFormat platform::defaultGlFormat() { return GlFormat{true, false, 32, 16}; }

void platform::requestGlFormat(const GlFormat& format) {
    bool deep = format.colorBits > 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_STEREO, format.stereo ? 1 : 0);
}

GlFormat platform::closestSdlFormat(const PIXELFORMATDESCRIPTOR& wanted) {
    GlFormat format = formatAskedFor(wanted);
    format.stereo = format.stereo && stereoAvailable();
    return format;
}

void* platform::createSdlContext(HWND window) {
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GLContext made = SDL_GL_CreateContext(window->sdl->window);
    if (!made) return nullptr;
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    return made;
}

void platform::deleteSdlContext(void* context) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}
