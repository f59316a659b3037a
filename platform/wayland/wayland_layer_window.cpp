// Windows made as layer surfaces: the surface on its output with the
// compositor's size, an EGL window surface in pixels, WGL's calls over EGL,
// and the frame callbacks that say when the window may draw again.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-egl.h>

#include <algorithm>
#include <vector>

#include "platform/wayland/wayland_internal.h"
#include "platform/wayland/layer_shell_protocol.h"

namespace {

using platform::LayerRequest;
using platform::LayerSurface;
using platform::OutputRecord;
using platform::wayland;
using platform::WaylandOpening;

const char* const surfaceNamespace = "glimmora";
const EGLint depthBits = 16;

LayerSurface* surfaceOf(HWND window) {
    return platform::isLiveWindow(window) ? window->wl : nullptr;
}

int pixelWidth(const LayerSurface& surface) { return surface.width * surface.scale; }
int pixelHeight(const LayerSurface& surface) { return surface.height * surface.scale; }

void sendSize(LayerSurface& surface, int kind) {
    if (surface.ended) return;
    platform::sendSizeMessage(surface.window, kind);
}

// The EGL window follows the configured size and the output's scale.
void applySize(LayerSurface& surface) {
    wl_surface_set_buffer_scale(surface.surface, surface.scale);
    if (surface.eglWindow)
        wl_egl_window_resize(surface.eglWindow, pixelWidth(surface), pixelHeight(surface), 0, 0);
}

void configured(void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial, uint32_t width,
                uint32_t height) {
    auto* surface = static_cast<LayerSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    const auto* output = platform::outputByGlobal(surface->outputGlobal);
    surface->scale = output ? output->scale : surface->scale;
    const bool changed = !surface->configured || static_cast<int>(width) != surface->width ||
                         static_cast<int>(height) != surface->height;
    surface->width = static_cast<int>(width);
    surface->height = static_cast<int>(height);
    surface->configured = true;
    applySize(*surface);
    // A new size needs a frame at once; the same size again changes nothing.
    if (changed && surface->window->sizeKind != -1) sendSize(*surface, SIZE_RESTORED);
}

void closed(void* data, zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->ended = true; }

const zwlr_layer_surface_v1_listener layerSurfaceListener = {configured, closed};

void frameDone(void* data, wl_callback* callback, uint32_t) {
    auto* surface = static_cast<LayerSurface*>(data);
    wl_callback_destroy(callback);
    surface->frameCallback = nullptr;
    sendSize(*surface, SIZE_RESTORED);
}

const wl_callback_listener frameListener = {frameDone};

int configValue(EGLDisplay display, EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    return eglGetConfigAttrib(display, config, attribute, &value) ? value : -1;
}

// EGL lists the deepest colours first (10 bits a channel where the
// compositor offers them). A window gets exactly 8 bits a channel, and so
// must a layer: deeper buffers cost the drawing and the compositor more, and
// the glow's summed method, checked at 8 bits, is refused on them. Without
// alpha where there is such a config; the first one EGL gives otherwise.
EGLConfig eightBitConfig(EGLDisplay display, const std::vector<EGLConfig>& configs) {
    EGLConfig withAlpha = nullptr;
    for (EGLConfig config : configs) {
        if (configValue(display, config, EGL_RED_SIZE) != 8 ||
            configValue(display, config, EGL_GREEN_SIZE) != 8 ||
            configValue(display, config, EGL_BLUE_SIZE) != 8)
            continue;
        if (configValue(display, config, EGL_ALPHA_SIZE) == 0) return config;
        if (!withAlpha) withAlpha = config;
    }
    return withAlpha ? withAlpha : configs.front();
}

bool openEgl() {
    auto& connection = wayland();
    if (connection.eglDisplay != EGL_NO_DISPLAY) return true;
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, connection.display, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    // No alpha: the compositor takes the surface as opaque and stops drawing
    // (and calling back) what it covers.
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_WINDOW_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 0,
                                 EGL_DEPTH_SIZE,
                                 depthBits,
                                 EGL_NONE};
    EGLint count = 0;
    if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(display, attributes, nullptr, 0, &count) ||
        count < 1) {
        eglTerminate(display);
        return false;
    }
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(display, attributes, configs.data(), count, &count) || count < 1) {
        eglTerminate(display);
        return false;
    }
    configs.resize(static_cast<size_t>(count));
    connection.eglConfig = eightBitConfig(display, configs);
    connection.eglDisplay = display;
    return true;
}

// The whole surface is opaque; a wallpaper takes no input at all.
void setRegions(LayerSurface& surface, bool overlay) {
    auto& connection = wayland();
    wl_region* opaque = wl_compositor_create_region(connection.compositor);
    wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(surface.surface, opaque);
    wl_region_destroy(opaque);
    if (overlay) return;
    wl_region* none = wl_compositor_create_region(connection.compositor);
    wl_surface_set_input_region(surface.surface, none);
    wl_region_destroy(none);
}

void releaseSurface(LayerSurface& surface) {
    auto& connection = wayland();
    if (surface.eglSurface != EGL_NO_SURFACE)
        eglDestroySurface(connection.eglDisplay, surface.eglSurface);
    if (surface.eglWindow) wl_egl_window_destroy(surface.eglWindow);
    if (surface.frameCallback) wl_callback_destroy(surface.frameCallback);
    if (surface.layerSurface) zwlr_layer_surface_v1_destroy(surface.layerSurface);
    if (surface.surface) wl_surface_destroy(surface.surface);
    if (connection.display && !connection.lost) wl_display_flush(connection.display);
}

// The parent CreateWindowExA recognises: a handle no window record stands
// behind, like the desktop window's.
HWND layerParent() { return reinterpret_cast<HWND>(&wayland().request); }

bool makeLayerSurface(HWND window, HWND) {
    auto& connection = wayland();
    const LayerRequest& request = connection.request;
    if (platform::openWayland() != WaylandOpening::opened || !openEgl()) return false;
    OutputRecord* output = platform::outputNamed(request.outputName);
    if (!output) return false;
    auto surface = std::make_unique<LayerSurface>();
    surface->window = window;
    surface->outputGlobal = output->globalName;
    surface->scale = output->scale;
    surface->closeOnActivity = request.closeOnActivity;
    surface->surface = wl_compositor_create_surface(connection.compositor);
    // A wallpaper goes on the bottom layer, over the background layer where
    // the compositor's own wallpaper is (sway's swaybg):
    // within one layer which surface shows is up to the compositor (sway 1.7
    // shows the oldest, later versions the newest), so on the background
    // layer the figure would be seen or not by the order things start in.
    const uint32_t layer =
        request.overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
    surface->layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        connection.layerShell, surface->surface, output->output, layer, surfaceNamespace);
    zwlr_layer_surface_v1_add_listener(surface->layerSurface, &layerSurfaceListener, surface.get());
    zwlr_layer_surface_v1_set_anchor(
        surface->layerSurface,
        ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(surface->layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(surface->layerSurface, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        surface->layerSurface, request.overlay
                                   ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                   : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    setRegions(*surface, request.overlay);
    wl_surface_set_buffer_scale(surface->surface, surface->scale);
    wl_surface_commit(surface->surface);
    // The first configure gives the size the window is made at.
    while (!surface->configured && !surface->ended)
        if (wl_display_roundtrip(connection.display) < 0) {
            connection.lost = true;
            break;
        }
    if (!surface->configured || surface->width <= 0 || surface->height <= 0) {
        releaseSurface(*surface);
        return false;
    }
    surface->eglWindow =
        wl_egl_window_create(surface->surface, pixelWidth(*surface), pixelHeight(*surface));
    if (surface->eglWindow)
        surface->eglSurface = eglCreateWindowSurface(
            connection.eglDisplay, connection.eglConfig,
            reinterpret_cast<EGLNativeWindowType>(surface->eglWindow), nullptr);
    if (surface->eglSurface == EGL_NO_SURFACE) {
        releaseSurface(*surface);
        return false;
    }
    window->wl = surface.get();
    window->clientWidth = pixelWidth(*surface);
    window->clientHeight = pixelHeight(*surface);
    connection.surfaces.push_back(std::move(surface));
    if (request.closeOnActivity) platform::watchActivity();
    return true;
}

void destroyLayerSurface(HWND window) {
    auto& surfaces = wayland().surfaces;
    auto found = std::find_if(surfaces.begin(), surfaces.end(),
                              [window](const auto& surface) { return surface->window == window; });
    if (found == surfaces.end()) return;
    releaseSurface(**found);
    surfaces.erase(found);
    window->wl = nullptr;
}

void layerDrawableSize(HWND window, int& width, int& height) {
    const LayerSurface* surface = surfaceOf(window);
    width = surface ? pixelWidth(*surface) : 0;
    height = surface ? pixelHeight(*surface) : 0;
}

BOOL showLayerWindow(HWND window, int) {
    const BOOL wasShown = window->sizeKind != -1;
    platform::sendSizeMessage(window, SIZE_RESTORED);
    return wasShown;
}

}  // namespace

bool platform::layerWindowsOpen() { return !wayland().surfaces.empty(); }

void platform::reportActivity() {
    std::vector<HWND> closing;
    for (const auto& surface : wayland().surfaces)
        if (surface->closeOnActivity && !surface->ended) closing.push_back(surface->window);
    for (HWND window : closing) postMessage(window, WM_CLOSE, 0, 0);
}

void platform::followOutputScale(const OutputRecord& output) {
    for (auto& surface : wayland().surfaces) {
        if (surface->outputGlobal != output.globalName || surface->scale == output.scale ||
            !surface->configured)
            continue;
        surface->scale = output.scale;
        applySize(*surface);
        if (surface->window->sizeKind != -1) sendSize(*surface, SIZE_RESTORED);
    }
}

void platform::endSurfacesOn(uint32_t outputGlobal) {
    for (auto& surface : wayland().surfaces)
        if (surface->outputGlobal == outputGlobal) surface->ended = true;
}

void platform::reapLayerWindows() {
    auto& connection = wayland();
    std::vector<HWND> ended;
    for (const auto& surface : connection.surfaces)
        if (surface->ended || connection.lost) ended.push_back(surface->window);
    for (HWND window : ended) DestroyWindow(window);
}

namespace {

void* createLayerContext(HWND window) {
    auto& connection = wayland();
    if (!surfaceOf(window)) return nullptr;
    // No version asked for: Mesa then gives its compatibility profile, where
    // the fixed-function pipeline lives.
    EGLContext context =
        eglCreateContext(connection.eglDisplay, connection.eglConfig, EGL_NO_CONTEXT, nullptr);
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

bool makeLayerContextCurrent(HWND window, void* context) {
    auto& connection = wayland();
    LayerSurface* surface = surfaceOf(window);
    if (!surface ||
        !eglMakeCurrent(connection.eglDisplay, surface->eglSurface, surface->eglSurface, context))
        return false;
    // The frame callbacks pace the window; a swap must never wait for one.
    eglSwapInterval(connection.eglDisplay, 0);
    return true;
}

void deleteLayerContext(void* context) {
    auto& connection = wayland();
    if (connection.eglDisplay != EGL_NO_DISPLAY)
        eglDestroyContext(connection.eglDisplay, static_cast<EGLContext>(context));
}

// The frame callback is asked for with the swap's commit; until it comes the
// window counts as minimised and the frame driver waits in WaitMessage.
void swapLayerBuffers(HWND window) {
    LayerSurface* surface = surfaceOf(window);
    if (!surface || surface->ended || wayland().lost) return;
    if (!surface->frameCallback) {
        surface->frameCallback = wl_surface_frame(surface->surface);
        wl_callback_add_listener(surface->frameCallback, &frameListener, surface);
    }
    eglSwapBuffers(wayland().eglDisplay, surface->eglSurface);
    sendSize(*surface, SIZE_MINIMIZED);
}

// A layer surface has no stereo, and its EGL configuration is the layer's
// own: the window keeps the format it was asked for.
GlFormat closestLayerFormat(const PIXELFORMATDESCRIPTOR& wanted) {
    GlFormat format = platform::formatAskedFor(wanted);
    format.stereo = false;
    return format;
}

bool applyLayerFormat(HWND window, const GlFormat& format) {
    window->format = format;
    return true;
}

BOOL layerWindowRect(HWND window, LPRECT rect) {
    int width = 0, height = 0;
    layerDrawableSize(window, width, height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

}  // namespace

const platform::WindowKind platform::layerWindowKind = {
    "Wayland layer surface", makeLayerSurface,        destroyLayerSurface, showLayerWindow,
    layerDrawableSize,       layerWindowRect,         closestLayerFormat,  applyLayerFormat,
    createLayerContext,      makeLayerContextCurrent, deleteLayerContext,  swapLayerBuffers,
};

HWND platform::layerSurfaceParent(const LayerRequest& request) {
    wayland().request = request;
    return layerParent();
}

bool platform::isLayerParent(HWND parent) { return parent == layerParent(); }

void platform::releaseLayerContext() {
    auto& connection = wayland();
    if (connection.eglDisplay != EGL_NO_DISPLAY)
        eglMakeCurrent(connection.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}
