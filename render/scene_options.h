#ifndef GLIMMORA_RENDER_SCENE_OPTIONS_H
#define GLIMMORA_RENDER_SCENE_OPTIONS_H

#include <optional>

#include "render/frame_clock.h"
#include "render/glow_method.h"

// How a frame reaches the driver. Both paths advance the pattern in exactly
// the same way and give the same picture; they differ only in the drawing.
//  - literal: every tile of every wedge copy in immediate mode with its depth
//    noise recomputed at each draw, and twelve screen-filling glow layers.
//    Kept as the reference the fast path is measured against.
//  - fast: the tiles built once per frame into vertex arrays, one call per
//    wedge copy for the tiles that reach its wedge, and the glow layers drawn
//    only where the capture can add light, or summed by the program and added
//    in one pass (see FastGlowMethod). The program draws with it.
enum class FramePath { literal, fast };

// What a scene is told at construction: how it draws, how it adds the glow,
// whether it counts its own work and where its clock comes from. The
// defaults are the program's; tests and the benchmark give their own.
struct SceneOptions {
    FramePath path = FramePath::fast;
    // How the fast path adds the glow layers; when not given, the scene
    // takes what chooseFastGlowMethod picks for the driver.
    std::optional<FastGlowMethod> glowMethod;
    // Whether the program's sum of the glow layers is made on a second
    // thread while the wedges go to the driver; without one (a page has no
    // threads) the capture is read back and summed when the layers are
    // drawn, while the driver draws the wedges.
    bool sumGlowOnThread = true;
    // Whether the fast path draws the tiles magnified throughout with the
    // mask's magnification filter for minification too: cheaper fragments
    // where the driver fills pixels in software and a filter change costs
    // nothing, but a page's OpenGL ends a draw call at every change.
    bool magnifiedTilesOwnFilter = true;
    // Whether the scene adds up the time of its own work in its `work`.
    bool countWork = false;
    TimeSource time = systemTimeSource();
};

#endif
