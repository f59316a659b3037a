// The glow: the figure drawn small into a corner of the back buffer, copied
// into a luminance texture, and added back over the frame as twelve ever more
// zoomed and fainter screen-filling layers.
#include <algorithm>

#include "render/frame_path.h"
#include "render/glow_layers.h"
#include "render/kaleidoscope.h"
#include "render/overlay2d.h"

namespace {

// The part of the 128 x 128 texture that the last capture filled: all of it,
// unless the window is smaller than the capture in either direction.
float capturedS = 1;
float capturedT = 1;

void copyCapture(int captureWidth, int captureHeight) {
    if (captureWidth == glowCaptureSize && captureHeight == glowCaptureSize) {
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 0, 0, glowCaptureSize, glowCaptureSize, 0);
        return;
    }
    // Read only what lies inside the window.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, glowCaptureSize, glowCaptureSize, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, nullptr);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, captureWidth, captureHeight);
}

}  // namespace

void drawGlowLayerQuads(int layerCount, float insetStep) {
    glBegin(GL_QUADS);
    forEachGlowLayer(layerCount, insetStep, [](float s, float alpha) {
        const float left = s * capturedS;
        const float right = (1 - s) * capturedS;
        const float top = (1 - s) * capturedT;
        const float bottom = s * capturedT;
        glColor4f(1, 1, 1, alpha);
        glTexCoord2f(left, top);
        glVertex2f(0, 0);
        glTexCoord2f(left, bottom);
        glVertex2f(0, 480);
        glTexCoord2f(right, bottom);
        glVertex2f(640, 480);
        glTexCoord2f(right, top);
        glVertex2f(640, 0);
    });
    glEnd();
}

void Kaleidoscope::captureGlow(MirrorState* state) {
    takeLitGlowMap();
    const int captureWidth = std::min(glowCaptureSize, width);
    const int captureHeight = std::min(glowCaptureSize, height);
    if (captureWidth <= 0 || captureHeight <= 0) return;

    glViewport(0, 0, captureWidth, captureHeight);
    drawWedges(state, false);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    copyCapture(captureWidth, captureHeight);
    capturedS = static_cast<float>(captureWidth) / glowCaptureSize;
    capturedT = static_cast<float>(captureHeight) / glowCaptureSize;
    // Only a full capture stretches over the window as the lit runs assume.
    if (framePath == FramePath::fast && captureFillsGlowTexture(width, height)) {
        mapLitGlowTexels(glowTexture);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, width, height);
}

void Kaleidoscope::drawGlowLayers(int layerCount, float insetStep) {
    // A map serves the layers of its own frame only.
    const bool mapped = takeLitGlowMap();

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    if (mapped && fastGlowMethod == FastGlowMethod::summedImage) {
        drawSummedGlowLayers(layerCount, insetStep, width, height);
    } else if (mapped) {
        drawLitGlowLayerRuns(layerCount, insetStep, width, height);
    } else {
        beginOverlay2D();
        drawGlowLayerQuads(layerCount, insetStep);
        endOverlay2D();
    }

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
}
