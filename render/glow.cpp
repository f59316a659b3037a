#include "render/glow.h"

#include <algorithm>

#include "render/glow_fast.h"
#include "render/kaleidoscope.h"
#include "render/overlay2d.h"

namespace {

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

void drawGlowLayerQuads(const GlowCapture& capture, int layerCount, float insetStep) {
    const float filledS = capture.filledS;
    const float filledT = capture.filledT;
    glBegin(GL_QUADS);
    forEachGlowLayer(layerCount, insetStep, [filledS, filledT](float s, float alpha) {
        const float left = s * filledS;
        const float right = (1 - s) * filledS;
        const float top = (1 - s) * filledT;
        const float bottom = s * filledT;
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

GlowCapture Kaleidoscope::captureGlow(MirrorState* state) {
    GlowCapture capture;
    const int captureWidth = std::min(glowCaptureSize, width);
    const int captureHeight = std::min(glowCaptureSize, height);
    if (captureWidth <= 0 || captureHeight <= 0) return capture;

    glViewport(0, 0, captureWidth, captureHeight);
    // The fast frame starts uncleared: its capture clears only its corner.
    if (options.path == FramePath::fast) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, captureWidth, captureHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    drawWedges(state, false);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    copyCapture(captureWidth, captureHeight);
    capture.filledS = static_cast<float>(captureWidth) / glowCaptureSize;
    capture.filledT = static_cast<float>(captureHeight) / glowCaptureSize;
    // Only a full capture stretches over the window as the fast layers assume.
    // A read-back waits until the driver has drawn the capture. With a
    // thread to sum the layers on, the image is wanted now; without one, it
    // is read as the layers are drawn, so that the driver draws the wedges
    // meanwhile (nothing draws into the texture before then).
    if (options.path == FramePath::fast && fastGlow && captureFillsGlowTexture(width, height)) {
        if (options.sumGlowOnThread)
            capture.image = readGlowImage(glowTexture);
        else
            capture.imageLater = true;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, width, height);
    return capture;
}

void Kaleidoscope::drawGlowLayers(const GlowCapture& capture, int layerCount, float insetStep) {
    std::vector<unsigned char> readNow;
    if (capture.imageLater) readNow = readGlowImage(glowTexture);
    const std::vector<unsigned char>& image = capture.imageLater ? readNow : capture.image;
    const bool fromImage = fastGlow && !image.empty();

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    if (fromImage && glowMethod == FastGlowMethod::summedImage) {
        fastGlow->drawSummed(image, layerCount, insetStep, width, height);
    } else if (fromImage) {
        fastGlow->drawLitRuns(image, layerCount, insetStep, width, height);
    } else {
        beginOverlay2D();
        drawGlowLayerQuads(capture, layerCount, insetStep);
        endOverlay2D();
    }

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
}
