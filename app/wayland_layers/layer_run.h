// The program on a Wayland desktop: one whole figure on every output (or on
// the one named), each drawn on a layer surface by a process of its own,
// which a parent process starts and ends as outputs come and go.
#ifndef GLIMMORA_APP_WAYLAND_LAYERS_LAYER_RUN_H
#define GLIMMORA_APP_WAYLAND_LAYERS_LAYER_RUN_H

#include <windows.h>

struct LayerOptions;

// Exit codes of a process that draws one output's figure, as its parent
// reads them.
enum FigureExit {
    figureStopped = 0,     // SIGTERM or SIGINT, or the user's activity
    figureFailed = 1,      // it could not draw (one "Error: ..." line said why)
    figureOutputGone = 3,  // its output went away, or the compositor closed its surface
    figureCompositorGone = 4,
};

// Runs the program on layer surfaces and returns the process exit code: 0
// when stopped by SIGTERM or SIGINT, or (with --exit-on-activity) at the
// user's first activity; 1 with one "Error: ..." line when there is no
// Wayland display, no layer shell, no output of the name asked for, or when
// the compositor goes away. The options' warnings come first, one line each.
int runWaylandLayers(HINSTANCE instance, const LayerOptions& options);

// The process drawing the figure on options.drawOn; its exit code is a
// FigureExit.
int runFigureProcess(HINSTANCE instance, const LayerOptions& options);

// The parent that follows the outputs (layer_parent.cpp).
int runLayerParent(const LayerOptions& options);

#endif
