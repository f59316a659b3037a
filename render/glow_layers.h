#ifndef GLIMMORA_RENDER_GLOW_LAYERS_H
#define GLIMMORA_RENDER_GLOW_LAYERS_H

// The layers render adds over the finished wedges: how many, and how much
// further in each one samples the capture.
const int glowLayerCount = 12;
const float glowInsetStep = 0.02f;

// The layer quads in one glBegin, each more zoomed in and fainter, over the
// overlay area (640 x 480 units, y down), sampling the part of the bound glow
// texture the last capture filled. reachX and reachY carry every quad that
// many units past each edge of the area; the caller sets the projection,
// texturing and blending.
void drawGlowLayerQuads(int layerCount, float insetStep, float reachX, float reachY);

// Makes the texture the fast glow sums its layers into (with the scene's
// glow texture, once per scene).
void makeGlowSumTexture();

#endif
