// The command line of the program on a Wayland desktop, drawing on layer
// surfaces: as a live wallpaper (background) or a screen saver started by an
// idle daemon (overlay).
//
//   --layer background|overlay  the layer; a bad value warns and uses
//                               background
//   --output NAME               only on the output NAME (e.g. DP-1)
//   --exit-on-activity          exit 0 at the first key, pointer motion or
//                               button, or when the compositor says the user
//                               is back
//   the scene's options         --mirrors, --glow, --reflections N and their
//                               negations (app/scene_settings.h)
//
// Each output's figure is drawn by a process of its own, which the program
// starts with --draw-on NAME; that option is the program's own business.
#ifndef GLIMMORA_APP_WAYLAND_LAYERS_LAYER_OPTIONS_H
#define GLIMMORA_APP_WAYLAND_LAYERS_LAYER_OPTIONS_H

#include <string>
#include <vector>

#include "app/scene_settings.h"

struct LayerOptions : SceneSettings {
    // --layer was given: the program draws on layer surfaces.
    bool layerMode = false;
    bool overlay = false;
    // Empty for every output.
    std::string output;
    bool exitOnActivity = false;
    // Set in the process that draws one output's figure: that output's name.
    std::string drawOn;
};

// Reads the command line (without the program's name). Without --layer the
// result has layerMode false and nothing else read.
LayerOptions parseLayerOptions(const char* commandLine);

// The help's section for the layers.
HelpSection layerHelp();

// The arguments (without the program's name) of the process that draws the
// figure on the named output with these options; no warnings are repeated.
std::vector<std::string> figureProcessArguments(const LayerOptions& options,
                                                const std::string& output);

#endif
