// The glow layers at a fraction of their cost. Right after the capture, the
// twelve layers are summed into a reduced copy of the screen in the corner of
// the still empty back buffer and kept in a texture; after the wedges that
// sum is added over the frame with one quad. The layers only ever magnify a
// 128 x 128 picture, so the reduced copy loses next to nothing of them.
#include <algorithm>

#include "render/glow_layers.h"
#include "render/kaleidoscope.h"
#include "render/overlay2d.h"

namespace {

// The sum is half the window's size each way, and is made only when that
// still gives every texel of the capture four pixels or more each way and 30
// or more in all (1920 x 1080 gives 7.5 by 4.2). Measured against the layers
// drawn at full size, coarser sums drift from them by more than a quarter of
// a level on average (0.31 at 1024 x 768, 0.36 at 1024 x 1024; 0.17 at
// 1920 x 1080). Smaller windows get the layers drawn as they are.
const int sumDivisor = 2;
const int capturedTexels = 128;
const int fewestPixelsPerTexelSide = 4;
const int fewestPixelsPerTexel = 30;

int sumSide(int side) { return (side + sumDivisor - 1) / sumDivisor; }

bool sumPays(int sumWidth, int sumHeight) {
    const int fewestSide = capturedTexels * fewestPixelsPerTexelSide;
    const long long fewestArea =
        static_cast<long long>(capturedTexels) * capturedTexels * fewestPixelsPerTexel;
    return sumWidth >= fewestSide && sumHeight >= fewestSide &&
           static_cast<long long>(sumWidth) * sumHeight >= fewestArea;
}

// The sum keeps one more pixel on every side, holding the layers as they go
// on past the screen's edge, so that magnifying it needs nothing outside.
const int sumMargin = 1;

GLuint glowSumTexture = 0;
int sumTextureWidth = 0;
int sumTextureHeight = 0;
// The part of the window the last sum covered, without its margin.
int sumWidth = 0;
int sumHeight = 0;

int powerOfTwoAtLeast(int size) {
    int power = 1;
    while (power < size) power *= 2;
    return power;
}

// Grows the texture (a power of two each way, as OpenGL 1.1 needs) to hold
// the sum with its margin; only a window larger than any before pays for it.
bool fitSumTexture(int width, int height) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width > largest || height > largest) return false;
    if (width <= sumTextureWidth && height <= sumTextureHeight) return true;
    sumTextureWidth = std::max(sumTextureWidth, powerOfTwoAtLeast(width));
    sumTextureHeight = std::max(sumTextureHeight, powerOfTwoAtLeast(height));
    glBindTexture(GL_TEXTURE_2D, glowSumTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, sumTextureWidth, sumTextureHeight, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, nullptr);
    return true;
}

// The overlay area stretched over the sum's inner part, its margin beyond.
void beginSumOverlay() {
    const double marginX = 640.0 * sumMargin / sumWidth;
    const double marginY = 480.0 * sumMargin / sumHeight;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-marginX, 640 + marginX, 480 + marginY, -marginY, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void clearSum(int width, int height) {
    glScissor(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

void makeGlowSumTexture() {
    glGenTextures(1, &glowSumTexture);
    glBindTexture(GL_TEXTURE_2D, glowSumTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    sumTextureWidth = 0;
    sumTextureHeight = 0;
}

void Kaleidoscope::sumGlowLayers(int layerCount, float insetStep) {
    sumWidth = sumSide(width);
    sumHeight = sumSide(height);
    const int paddedWidth = sumWidth + 2 * sumMargin;
    const int paddedHeight = sumHeight + 2 * sumMargin;
    if (!sumPays(sumWidth, sumHeight) || !fitSumTexture(paddedWidth, paddedHeight)) return;

    glViewport(0, 0, paddedWidth, paddedHeight);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    beginSumOverlay();
    drawGlowLayerQuads(layerCount, insetStep, 640.0f * sumMargin / sumWidth,
                       480.0f * sumMargin / sumHeight);
    endOverlay2D();

    glBindTexture(GL_TEXTURE_2D, glowSumTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, paddedWidth, paddedHeight);
    clearSum(paddedWidth, paddedHeight);
    // As the capture's own wedges leave it.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glowLayersSummed = true;
}

void Kaleidoscope::addSummedGlow() {
    const float left = static_cast<float>(sumMargin) / sumTextureWidth;
    const float right = static_cast<float>(sumMargin + sumWidth) / sumTextureWidth;
    const float bottom = static_cast<float>(sumMargin) / sumTextureHeight;
    const float top = static_cast<float>(sumMargin + sumHeight) / sumTextureHeight;
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, glowSumTexture);
    glColor4f(1, 1, 1, 1);
    beginOverlay2D();
    glBegin(GL_QUADS);
    glTexCoord2f(left, top);
    glVertex2f(0, 0);
    glTexCoord2f(left, bottom);
    glVertex2f(0, 480);
    glTexCoord2f(right, bottom);
    glVertex2f(640, 480);
    glTexCoord2f(right, top);
    glVertex2f(640, 0);
    glEnd();
    endOverlay2D();
}
