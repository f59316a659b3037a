#ifndef GLIMMORA_RENDER_GLOW_SUM_CHECK_H
#define GLIMMORA_RENDER_GLOW_SUM_CHECK_H

#include <vector>

// The program may add the glow layers as its own sum of them (GlowSum) only
// where that sum is what the driver draws. Drivers filter and blend with
// their own arithmetic (one rounds every step to 8 bits, another works in
// float and rounds once), and a renderer's name does not say which; so the
// sum proves itself on the driver it runs on, once per scene, in the scene's
// first frame with the glow.
//
// The check draws the layers of a small probe capture (lone texels of many
// levels, texels at the edges where the filter wraps, ramps, a step and a
// busy patch) over grey into the lower left corner of the back buffer, as
// the driver draws whole layers, reads them back and compares them pixel by
// pixel with the program's sum of the same capture added to the same grey.

// What the check found.
struct GlowSumCheck {
    // Whether the probe was drawn: only in a window the whole capture fits in
    // (no other window adds the layers from a sum).
    bool probed = false;
    // Whether the two drawings are within one level at every probe pixel.
    bool agrees = false;
    // The largest difference of a probe pixel, 0 to 255.
    int largestDifference = 0;
    // The probe area, in pixels, and the wall-clock time the check took.
    int probeWidth = 0;
    int probeHeight = 0;
    double milliseconds = 0;
};

// Runs the check in a window of the given size (the size the scene draws
// at). Needs a current GL context. Leaves the back buffer cleared with the
// caller's clear colour, as every frame begins, and every GL state as it
// found it; records no GL error. sumWeightSkew is passed to the program's
// sum (GlowSum): 0 always, except in tests that make the sum wrong on
// purpose to see the check refuse it.
GlowSumCheck checkGlowSum(int windowWidth, int windowHeight, int sumWeightSkew = 0);

// The probe capture: glowCaptureSize squared luminance bytes, bottom row
// first.
std::vector<unsigned char> glowProbeImage();

#endif
