// The program's entry on Linux: asked for its help or version, it prints
// them and touches no display; told to draw on a Wayland desktop's layer
// surfaces, it does; started by the GNOME Shell extension as a monitor's
// figure, it is that; given a window by an X screen-saver host, or told to
// draw on the root window, it is a screen-saver hack; otherwise the
// standalone program.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/gnome_shell/shell_figure_options.h"
#include "app/gnome_shell/shell_figure_run.h"
#include "app/program_help.h"
#include "app/standalone_program.h"
#include "app/wayland_layers/layer_options.h"
#include "app/wayland_layers/layer_run.h"
#include "app/x11_hack/hack_options.h"
#include "app/x11_hack/hack_run.h"

namespace {

// Every host's section of the help, in the order they are told.
std::vector<HelpSection> helpSections() {
    return {standaloneHelp(), hackHelp(), layerHelp(), shellFigureHelp(), informationHelp()};
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    switch (readInfoRequest(commandLine)) {
    case InfoRequest::help:
        std::fputs(helpText(helpSections()).c_str(), stdout);
        return 0;
    case InfoRequest::version:
        std::fputs(versionText(GLIMMORA_VERSION).c_str(), stdout);
        return 0;
    case InfoRequest::none:
        break;
    }
    const LayerOptions layers = parseLayerOptions(commandLine);
    if (layers.layerMode) return runWaylandLayers(instance, layers);
    const ShellFigureOptions figure = parseShellFigureOptions(commandLine);
    if (figure.shellMode) return runShellFigure(instance, figure);
    const HackOptions hack = parseHackOptions(commandLine, std::getenv("XSCREENSAVER_WINDOW"));
    if (hack.saverMode) return runHack(instance, hack);
    return runStandaloneProgram(instance);
}
