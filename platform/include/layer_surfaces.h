// Layer surfaces on a Wayland compositor (Linux only): the connection a
// process keeps to the compositor, the outputs it offers, and windows made
// as layer surfaces on one of them. This path does not use SDL.
//
// A window is made a layer surface by CreateWindowExA with the parent
// layerSurfaceParent gives: it is anchored to all four edges of its output
// with exclusive zone -1, at the size the compositor configures, in pixels
// (the surface's buffer scale is the output's scale). Its device context and
// GL context go through EGL. PeekMessageA and WaitMessage dispatch the
// compositor's events: its size arrives as WM_SIZE SIZE_RESTORED with the
// size in pixels; after each SwapBuffers the window is minimised
// (SIZE_MINIMIZED) until the compositor's frame callback asks for the next
// frame (SIZE_RESTORED again), so a window nobody sees draws nothing. Its
// output going away, or the compositor closing the surface, destroys the
// window (WM_DESTROY); so does losing the compositor.
#ifndef GLIMMORA_PLATFORM_LAYER_SURFACES_H
#define GLIMMORA_PLATFORM_LAYER_SURFACES_H

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

enum class WaylandOpening {
    opened,
    noDisplay,     // no compositor answers at WAYLAND_DISPLAY
    noLayerShell,  // the compositor has no zwlr_layer_shell_v1
};

// Connects to the compositor once per process and learns its globals and
// its outputs with their names.
WaylandOpening openWayland();
// Whether the connection has failed since it was opened (the compositor
// went away, or a protocol error).
bool waylandLost();

struct WaylandOutput {
    std::string name;  // e.g. "HEADLESS-1", "DP-2"
    int width = 0;     // current mode, in pixels
    int height = 0;
    int scale = 1;
};

// The outputs whose name and description have arrived, oldest first.
std::vector<WaylandOutput> waylandOutputs();

// The connection's file descriptor, to wait on beside others; -1 without one.
int waylandDescriptor();
// Sends what is waiting, waits up to timeoutMs (-1: no limit, 0: not at all)
// for the compositor, reads and dispatches its events; a signal ends the
// wait early. False once the connection is lost.
bool pumpWayland(int timeoutMs);

// What a layer window is made for.
struct LayerRequest {
    std::string outputName;
    // The overlay layer, keyboard taken; else a wallpaper on the bottom layer
    // (over the compositor's own wallpaper, under the windows), no input.
    bool overlay = false;
    // Keys, pointer motion and buttons on the surface, and the user coming
    // back after 100 ms idle, send the window WM_CLOSE.
    bool closeOnActivity = false;
};

// The parent for CreateWindowExA that makes a layer surface for the request
// (a window record no one creates or destroys, like the desktop window).
HWND layerSurfaceParent(const LayerRequest& request);

}  // namespace platform

#endif
