#include "app/wayland_layers/layer_run.h"

#include <layer_surfaces.h>

#include <cstdio>
#include <new>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/standalone_program.h"
#include "app/wayland_layers/layer_options.h"
#include "app/window_proc.h"
#include "render/kaleidoscope.h"

namespace {

// SIGTERM (or Ctrl+C's SIGINT): the frame in hand ends, then the loop sees
// the quit.
BOOL WINAPI stopOnRequest(DWORD) {
    if (currentWindow && currentWindow->windowHandle) requestQuit(*currentWindow);
    keepRunning = 0;
    return TRUE;
}

// The surface may end at any moment (its output unplugged, the compositor
// gone): the figure's end, unless a stop request came first.
bool surfaceGone(GlWindow& window, void*) { return !keepRunning || !IsWindow(window.windowHandle); }

// Why a window could not be made or has gone, as the parent reads it.
int endOfSurface() { return platform::waylandLost() ? figureCompositorGone : figureOutputGone; }

int drawFigure(GlWindow& window, const LayerOptions& options) {
    platform::LayerRequest request;
    request.outputName = options.drawOn;
    request.overlay = options.overlay;
    request.closeOnActivity = options.exitOnActivity;
    window.parent = platform::layerSurfaceParent(request);
    // The compositor gives the size; the window's record learns it below.
    window.width = 1;
    window.height = 1;
    window.fullscreen = 0;
    if (!createGlWindow(window)) {
        // A stop while the surface was made, or an output that has just gone,
        // are no failure.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        if (!keepRunning) return figureStopped;
        if (platform::waylandLost()) return figureCompositorGone;
        bool outputThere = false;
        for (const platform::WaylandOutput& output : platform::waylandOutputs())
            outputThere = outputThere || output.name == options.drawOn;
        if (!outputThere) return figureOutputGone;
        std::fprintf(stderr, "Error: cannot draw with OpenGL on a layer surface of output %s\n",
                     options.drawOn.c_str());
        return figureFailed;
    }
    FrameHost host;
    host.messagesOf = window.windowHandle;
    host.ended = surfaceGone;
    const bool stopped = runSceneInWindow(window, options, host);
    const int exitCode = stopped ? figureStopped : endOfSurface();
    destroyGlWindow(window);
    return exitCode;
}

}  // namespace

int runFigureProcess(HINSTANCE instance, const LayerOptions& options) {
    AppInstance application;
    GlWindow window;
    startShell(ShellStart{instance, 0, 0, 0}, application, window);
    SetConsoleCtrlHandler(stopOnRequest, TRUE);
    int exitCode = figureFailed;
    if (registerWindowClass(application)) {
        exitCode = drawFigure(window, options);
        UnregisterClassA(application.className, application.instance);
    }
    SetConsoleCtrlHandler(stopOnRequest, FALSE);
    currentWindow = nullptr;
    return exitCode;
}

int runWaylandLayers(HINSTANCE instance, const LayerOptions& options) {
    if (!options.drawOn.empty()) return runFigureProcess(instance, options);
    for (const std::string& warning : options.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    return runLayerParent(options);
}
