#ifndef GLIMMORA_RENDER_GLOW_H
#define GLIMMORA_RENDER_GLOW_H

#include <vector>

#include "render/opengl.h"

// The glow: the figure drawn small into a corner of the back buffer, copied
// into a luminance texture, and added back over the frame as layers that
// zoom ever further into the capture and grow ever fainter. The scene's
// captureGlow and drawGlowLayers run it; this is what they share with the
// fast path, the tests and the benchmark.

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

// What one capture leaves for the layers of its frame.
struct GlowCapture {
    // The part of the texture the capture filled, as texture coordinates:
    // all of it unless the window is smaller than the texture.
    float filledS = 1;
    float filledT = 1;
    // The texture's image read back (glowCaptureSize squared luminance
    // bytes, bottom row first) when the fast path adds the layers from it;
    // empty when the layers are drawn whole, or when it is read back only as
    // the layers are drawn (imageLater).
    std::vector<unsigned char> image;
    bool imageLater = false;
};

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
// texture the capture filled. The caller sets the projection, texturing and
// blending.
void drawGlowLayerQuads(const GlowCapture& capture, int layerCount, float insetStep);

#endif
