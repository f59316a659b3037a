#include "render/glow_sum_check.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "render/glow.h"
#include "render/glow_sum.h"
#include "render/opengl.h"
#include "render/overlay2d.h"

namespace {

// Magnified like the real glow (a window at least as large as the capture),
// wider than high like most windows, and small enough to cost a few
// milliseconds on the slowest software rasteriser.
const int probeMaxWidth = 192;
const int probeMaxHeight = 144;

// The grey both drawings start from: the layers add to a picture, not to
// black, and add at most 124 levels, so nothing saturates.
const int probeGrey = 40;

// A fixed scramble of a texel's position, for the busy patch.
unsigned scramble(int x, int y) {
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

std::vector<unsigned char> readRed(int width, int height) {
    std::vector<unsigned char> red(static_cast<size_t>(width) * height);
    glReadPixels(0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, red.data());
    return red;
}

// The probe texture with the glow texture's filtering, wrapping and
// environment.
GLuint makeProbeTexture(const std::vector<unsigned char>& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, glowCaptureSize, glowCaptureSize, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, image.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return texture;
}

// Only what the glow layers' drawing switches on itself takes part.
void switchOffOtherFragmentWork() {
    for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_FOG,
                              GL_LIGHTING, GL_COLOR_LOGIC_OP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T}) {
        glDisable(capability);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelZoom(1, 1);
}

}  // namespace

std::vector<unsigned char> glowProbeImage() {
    const int side = glowCaptureSize;
    std::vector<unsigned char> image(static_cast<size_t>(side) * side, 0);
    auto set = [&](int x, int y, int level) {
        image[static_cast<size_t>(y) * side + x] = static_cast<unsigned char>(level);
    };
    // A busy patch across the centre, where every layer samples: neighbours
    // of every level, so every filter weight meets large and small steps.
    for (int y = 44; y < 84; ++y) {
        for (int x = 36; x < 92; ++x) set(x, y, static_cast<int>(scramble(x, y) & 0xff));
    }
    // Ramps: slow (one level a texel) and steep (eight), along both axes.
    for (int x = 0; x < side; ++x) {
        set(x, 20, x);
        set(x, 100, std::min(255, 8 * x));
    }
    for (int y = 0; y < side; ++y) {
        set(20, y, 255 - y);
        set(108, y, std::min(255, 8 * (side - 1 - y)));
    }
    // A step edge: a bright block against black.
    for (int y = 104; y < 120; ++y) {
        for (int x = 24; x < 56; ++x) set(x, y, 200);
    }
    // Lone texels of many levels, some at the edges and corners, where the
    // filter reaches round to the opposite side.
    const int lone[][3] = {{0, 0, 255},   {127, 127, 255}, {0, 64, 255}, {127, 40, 180},
                           {64, 0, 255},  {90, 127, 128},  {0, 127, 77}, {127, 0, 33},
                           {10, 10, 1},   {12, 116, 3},    {116, 12, 7}, {100, 30, 64},
                           {30, 90, 129}, {115, 70, 250},  {6, 76, 17},  {64, 64, 255}};
    for (const auto& texel : lone) set(texel[0], texel[1], texel[2]);
    return image;
}

GlowSumCheck checkGlowSum(int windowWidth, int windowHeight, int sumWeightSkew) {
    GlowSumCheck check;
    if (!captureFillsGlowTexture(windowWidth, windowHeight)) return check;
    const auto start = std::chrono::steady_clock::now();
    const int width = std::min(windowWidth, probeMaxWidth);
    const int height = std::min(windowHeight, probeMaxHeight);
    const size_t pixels = static_cast<size_t>(width) * height;
    const std::vector<unsigned char> image = glowProbeImage();

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GLfloat callersClear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, callersClear);
    switchOffOtherFragmentWork();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glViewport(0, 0, width, height);

    // The driver's way: whole layers over grey, as the glow draws them
    // without a sum. The clears take the whole buffer: a clear limited to the
    // corner costs some drivers a drawing of its own, compiled on first use.
    const GLfloat grey = probeGrey / 255.0f;
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLuint texture = makeProbeTexture(image);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    beginOverlay2D();
    drawGlowLayerQuads(GlowCapture{}, glowLayerCount, glowInsetStep);
    endOverlay2D();
    const std::vector<unsigned char> driver = readRed(width, height);

    // Nothing of the probe stays: the buffer is as the frame's own clear
    // leaves it.
    glClearColor(callersClear[0], callersClear[1], callersClear[2], callersClear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glDeleteTextures(1, &texture);

    // The program's way: the sum of the same layers, added to the grey in
    // one saturating addition, as drawSummed adds it.
    GlowSum sum(sumWeightSkew);
    sum.compute(image.data(), width, height, glowLayerCount, glowInsetStep);
    for (size_t i = 0; i < pixels; ++i) {
        const int program = std::min(255, probeGrey + sum.image()[i]);
        const int difference = std::abs(static_cast<int>(driver[i]) - program);
        check.largestDifference = std::max(check.largestDifference, difference);
    }
    check.probed = true;
    check.agrees = check.largestDifference <= 1;
    check.probeWidth = width;
    check.probeHeight = height;
    check.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return check;
}
