#ifndef GLIMMORA_RENDER_GLOW_LAYERS_H
#define GLIMMORA_RENDER_GLOW_LAYERS_H

#include "render/opengl.h"

// The layers render adds over the finished wedges: how many, and how much
// further in each one samples the capture.
const int glowLayerCount = 12;
const float glowInsetStep = 0.02f;

// The layer quads in one glBegin, each more zoomed in and fainter, over the
// overlay area (640 x 480 units, y down), sampling the part of the bound glow
// texture the last capture filled. The caller sets the projection, texturing
// and blending.
void drawGlowLayerQuads(int layerCount, float insetStep);

// Reads back the 128 x 128 image of the given glow texture and notes which of
// its texels are lit, for drawLitGlowLayerRuns. Leaves the texture bound.
void mapLitGlowTexels(GLuint texture);

// Whether a map was made since the last call; each map serves one drawing.
bool takeLitGlowMap();

// The same layers as drawGlowLayerQuads over a whole width x height window
// that the 128 x 128 image fills, giving every pixel the same light, but
// drawn only over the runs of screen cells whose samples can reach a texel
// the last map found lit. Sets and restores its own projection; the caller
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
