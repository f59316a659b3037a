// What the files of the Wayland backend share: the one record of the
// process's connection to the compositor (its globals, outputs, seat and
// idle watch, and EGL's display on it), and the layer surface a window
// record owns.
#ifndef GLIMMORA_PLATFORM_WAYLAND_WAYLAND_INTERNAL_H
#define GLIMMORA_PLATFORM_WAYLAND_WAYLAND_INTERNAL_H

#include <EGL/egl.h>
#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layer_surfaces.h"
#include "platform/common/window_record.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
struct wl_egl_window;

namespace platform {

struct OutputRecord {
    wl_output* output = nullptr;
    uint32_t globalName = 0;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name;
    int width = 0;
    int height = 0;
    int scale = 1;
    bool described = false;  // the first `done` has come
};

// The layer surface standing for a window record.
struct LayerSurface {
    HWND window = nullptr;
    uint32_t outputGlobal = 0;  // the wl_output global it is on
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    wl_callback* frameCallback = nullptr;
    int width = 0;  // configured, in surface units
    int height = 0;
    int scale = 1;
    bool configured = false;
    // The compositor closed the surface or its output went away: the window
    // is destroyed at the next look at the queue.
    bool ended = false;
    bool closeOnActivity = false;
};

struct WaylandConnection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* xdgOutputManager = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    ext_idle_notifier_v1* idleNotifier = nullptr;
    ext_idle_notification_v1* idleNotification = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    org_kde_kwin_idle_timeout* kdeIdleTimeout = nullptr;
    std::vector<std::unique_ptr<OutputRecord>> outputs;
    std::vector<std::unique_ptr<LayerSurface>> surfaces;
    bool lost = false;
    // What the next window made with layerSurfaceParent's parent asks for.
    LayerRequest request;
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLConfig eglConfig = nullptr;
};

// The process's connection; its display is null until openWayland.
WaylandConnection& wayland();

OutputRecord* outputNamed(const std::string& name);
OutputRecord* outputByGlobal(uint32_t globalName);
// Watches the idle protocol for a window that closes on activity (the seat's
// keyboard and pointer are followed from the moment the seat is bound).
void watchActivity();
// Sends WM_CLOSE to every layer window that closes on activity.
void reportActivity();
// Gives the surfaces on the output its scale, when it has changed: their
// buffers and EGL windows follow, and their windows get the new size.
void followOutputScale(const OutputRecord& output);
// Marks the surfaces on an output that went away as ended.
void endSurfacesOn(uint32_t outputGlobal);
// Destroys the windows whose surfaces have ended, or all of them once the
// connection is lost.
void reapLayerWindows();

// Windows made as layer surfaces (wayland_layer_window.cpp).
extern const WindowKind layerWindowKind;
// Whether CreateWindowExA with this parent makes a layer surface.
bool isLayerParent(HWND parent);
bool layerWindowsOpen();
// Makes no EGL context current.
void releaseLayerContext();

}  // namespace platform

#endif
