#ifndef GLIMMORA_RENDER_GLOW_LAYERS_H
#define GLIMMORA_RENDER_GLOW_LAYERS_H

#include "render/opengl.h"

// The layers render adds over the finished wedges: how many, and how much
// further in each one samples the capture.
const int glowLayerCount = 12;
const float glowInsetStep = 0.02f;

// The side of the square luminance texture the figure is captured into.
const int glowCaptureSize = 128;

// Whether a width x height window fills the whole capture texture, so that
// the layers stretch all of it over the window (the fast glow needs that).
inline bool captureFillsGlowTexture(int width, int height) {
    return width >= glowCaptureSize && height >= glowCaptureSize;
}

// Calls visit(inset, alpha) for each layer in drawing order: the first
// samples the whole capture at alpha 0.075, each next one insetStep further
// in on every side and 0.075 / layerCount fainter, accumulated in float as
// the layers are drawn. Every way of adding the layers goes through here.
template <typename Visit>
void forEachGlowLayer(int layerCount, float insetStep, Visit visit) {
    if (layerCount <= 0) return;
    const float firstAlpha = 0.075f;
    const float alphaStep = firstAlpha / layerCount;
    float inset = 0;
    float alpha = firstAlpha;
    for (int layer = 0; layer < layerCount; ++layer) {
        visit(inset, alpha);
        inset += insetStep;
        alpha -= alphaStep;
    }
}

// The layer quads in one glBegin, each more zoomed in and fainter, over the
// overlay area (640 x 480 units, y down), sampling the part of the bound glow
// texture the last capture filled. The caller sets the projection, texturing
// and blending.
void drawGlowLayerQuads(int layerCount, float insetStep);

// Reads back the 128 x 128 image of the given glow texture, for
// drawLitGlowLayerRuns and drawSummedGlowLayers. Leaves the texture bound.
void mapLitGlowTexels(GLuint texture);

// Whether a map was made since the last call; each map serves one drawing.
bool takeLitGlowMap();

// The same layers as drawGlowLayerQuads over a whole width x height window
// that the 128 x 128 image fills, giving every pixel the same light, but
// drawn only over the runs of screen cells whose samples can reach a texel
// lit in the last map's image. Sets and restores its own projection; the caller
// sets texturing and blending.
void drawLitGlowLayerRuns(int layerCount, float insetStep, int width, int height);

// How the fast path adds the layers of a mapped capture:
//  - litRuns: as runs of screen cells that can receive light, which the
//    driver filters and blends layer by layer. Best where a GPU fills pixels.
//  - summedImage: summed by the program into one image (GlowSum) that the
//    driver adds in a single pass. Best where the driver fills pixels in
//    software, twelve full filtering passes over the window otherwise.
enum class FastGlowMethod { litRuns, summedImage };

// Process-wide, chosen from the driver when a scene sets up its glow; tests
// may switch it.
extern FastGlowMethod fastGlowMethod;

// summedImage for the software rasterisers of Mesa and of Windows, litRuns
// for anything else (and for no name at all).
FastGlowMethod fastGlowMethodFor(const char* renderer);

// The same layers as drawLitGlowLayerRuns, summed by the program from the
// last map's image and added with one glDrawPixels; the driver's earlier
// work is flushed first so that it runs meanwhile. Sets and restores its
// projection and unpack alignment; leaves texturing off and the blend
// function as the layers leave it.
void drawSummedGlowLayers(int layerCount, float insetStep, int width, int height);

#endif
