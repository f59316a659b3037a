// The program's entry on Linux: told to draw on a Wayland desktop's layer
// surfaces, it does; given a window by an X screen-saver host, or told to
// draw on the root window, it is a screen-saver hack; otherwise the
// standalone program.
#include <windows.h>

#include <cstdlib>

#include "app/standalone_program.h"
#include "app/wayland_layers/layer_options.h"
#include "app/wayland_layers/layer_run.h"
#include "app/x11_hack/hack_options.h"
#include "app/x11_hack/hack_run.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const LayerOptions layers = parseLayerOptions(commandLine);
    if (layers.layerMode) return runWaylandLayers(instance, layers);
    const HackOptions hack = parseHackOptions(commandLine, std::getenv("XSCREENSAVER_WINDOW"));
    if (hack.saverMode) return runHack(instance, hack);
    return runStandaloneProgram(instance);
}
