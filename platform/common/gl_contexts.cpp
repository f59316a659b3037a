// Device contexts, pixel formats and WGL contexts over SDL's GL support.
// Each window owns one device context (every class behaves as CS_OWNDC). A
// pixel format number indexes the formats ChoosePixelFormat has handed out.
#include "foreign_window.h"
#include "platform_internal.h"
#include "wayland/wayland_internal.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<GlFormat>& chosenFormats() {
    static std::vector<GlFormat> formats;
    return formats;
}

std::vector<HGLRC>& liveContexts() {
    static std::vector<HGLRC> contexts;
    return contexts;
}

bool isLiveContext(HGLRC context) {
    auto& contexts = liveContexts();
    return context && std::find(contexts.begin(), contexts.end(), context) != contexts.end();
}

bool isUsableDeviceContext(HDC deviceContext) {
    return deviceContext && platform::isLiveWindow(deviceContext->window);
}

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

// The closest format on offer: what was asked for, less what the driver
// does not have, in the sizes drivers offer.
GlFormat closestFormat(const PIXELFORMATDESCRIPTOR& wanted, bool layer) {
    GlFormat format;
    format.doubleBuffer = (wanted.dwFlags & PFD_DOUBLEBUFFER) != 0;
    // A layer surface's EGL configuration is never stereo, and SDL (which
    // would be asked) has no part in it.
    format.stereo = (wanted.dwFlags & PFD_STEREO) != 0 && !layer && stereoAvailable();
    format.colorBits = wanted.cColorBits <= 16 ? 16 : 32;
    format.depthBits = wanted.cDepthBits == 0 ? 0 : (wanted.cDepthBits <= 16 ? 16 : 24);
    return format;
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

HDC GetDC(HWND window) { return platform::isLiveWindow(window) ? &window->deviceContext : nullptr; }

int ReleaseDC(HWND window, HDC deviceContext) {
    // A window's own device context stays with it until it is destroyed.
    return platform::isLiveWindow(window) && deviceContext == &window->deviceContext ? 1 : 0;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (!isUsableDeviceContext(deviceContext) || !descriptor) return 0;
    if (!(descriptor->dwFlags & PFD_SUPPORT_OPENGL) || descriptor->iPixelType != PFD_TYPE_RGBA)
        return 0;  // only RGBA formats for OpenGL exist here
    GlFormat format = closestFormat(*descriptor, deviceContext->window->layer != nullptr);
    auto& formats = chosenFormats();
    auto known = std::find(formats.begin(), formats.end(), format);
    if (known == formats.end()) known = formats.insert(formats.end(), format);
    return static_cast<int>(known - formats.begin()) + 1;
}

// SDL fixes the GL visual when it makes a window, so a format other than the
// one the window was made with means making the (still hidden) window again.
BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    auto& formats = chosenFormats();
    if (!isUsableDeviceContext(deviceContext) || format < 1 ||
        format > static_cast<int>(formats.size()))
        return FALSE;
    HWND window = deviceContext->window;
    if (window->pixelFormat != 0) return window->pixelFormat == format ? TRUE : FALSE;
    const GlFormat& wanted = formats[format - 1];
    if (!(wanted == window->format) && !platform::remakeSdlWindow(window, wanted)) return FALSE;
    window->pixelFormat = format;
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext) {
    if (!isUsableDeviceContext(deviceContext)) return FALSE;
    HWND window = deviceContext->window;
    if (window->layer) {
        platform::swapLayerBuffers(window);
        return TRUE;
    }
    SDL_GL_SwapWindow(window->sdlWindow);
    if (window->foreignId && SDL_GL_GetCurrentWindow() == window->sdlWindow &&
        SDL_GL_GetCurrentContext())
        platform::beginForeignFrame(window);
    return TRUE;
}

// Unlike SDL's, a new WGL context is not made current.
HGLRC wglCreateContext(HDC deviceContext) {
    if (!isUsableDeviceContext(deviceContext) || deviceContext->window->pixelFormat == 0)
        return nullptr;
    if (deviceContext->window->layer) {
        void* made = platform::createLayerContext(deviceContext->window);
        if (!made) return nullptr;
        HGLRC context = new HGLRC__{nullptr, deviceContext->window, made};
        liveContexts().push_back(context);
        return context;
    }
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GLContext made = SDL_GL_CreateContext(deviceContext->window->sdlWindow);
    if (!made) return nullptr;
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    HGLRC context = new HGLRC__{made, deviceContext->window};
    liveContexts().push_back(context);
    return context;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC context) {
    if (!context) {
        if (platform::videoIsOpen()) SDL_GL_MakeCurrent(nullptr, nullptr);
        platform::releaseLayerContext();
        return TRUE;
    }
    if (!isUsableDeviceContext(deviceContext) || !isLiveContext(context)) return FALSE;
    if (context->eglContext)
        return platform::makeLayerContextCurrent(deviceContext->window, context->eglContext)
                   ? TRUE
                   : FALSE;
    // The driver asks for the drawable's size here: a foreign window must
    // still exist while it does.
    platform::ForeignWindowHold hold(deviceContext->window);
    if (!hold.windowExists()) return FALSE;
    return SDL_GL_MakeCurrent(deviceContext->window->sdlWindow, context->context) == 0 ? TRUE
                                                                                       : FALSE;
}

BOOL wglDeleteContext(HGLRC context) {
    if (!isLiveContext(context)) return FALSE;
    auto& contexts = liveContexts();
    contexts.erase(std::find(contexts.begin(), contexts.end(), context));
    if (context->eglContext)
        platform::deleteLayerContext(context->eglContext);
    else
        SDL_GL_DeleteContext(context->context);
    delete context;
    return TRUE;
}
