#include "render/glow_fast.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "render/glow.h"

namespace {

// Screen cells: small enough to follow the figure's outline, large enough
// that the runs stay few (a layer at 1920 x 1080 spans 60 x 34 cells).
const int cellPixels = 64;

// Linear filtering with GL_REPEAT reaches one texel past the edge on the
// opposite side; one more on each side absorbs rounding of the coordinates.
const int wrapBorder = 2;
const int paddedSide = glowCaptureSize + 2 * wrapBorder;
const int tableSide = paddedSide + 1;

const size_t imageBytes = static_cast<size_t>(glowCaptureSize) * glowCaptureSize;

int wrapTexel(int index) { return (index % glowCaptureSize + glowCaptureSize) % glowCaptureSize; }

// The texels, inclusive, that linear filtering can read for coordinates from
// low to high (0..1 over the texture), one more each side for rounding.
struct TexelRange {
    int first;
    int last;
};

TexelRange texelsReached(float low, float high) {
    const int first = static_cast<int>(std::floor(low * glowCaptureSize - 0.5f)) - 1;
    const int last = static_cast<int>(std::floor(high * glowCaptureSize - 0.5f)) + 2;
    return {std::max(first, -wrapBorder), std::min(last, glowCaptureSize - 1 + wrapBorder)};
}

bool anyLit(const int* litCount, TexelRange columns, TexelRange rows) {
    if (columns.first > columns.last || rows.first > rows.last) return false;
    const int x0 = columns.first + wrapBorder, x1 = columns.last + wrapBorder + 1;
    const int y0 = rows.first + wrapBorder, y1 = rows.last + wrapBorder + 1;
    return litCount[y1 * tableSide + x1] - litCount[y0 * tableSide + x1] -
               litCount[y1 * tableSide + x0] + litCount[y0 * tableSide + x0] >
           0;
}

// One layer's map from window pixels to texture coordinates: the same
// stretch of [low, high] over the window that its screen-filling quad makes.
struct LayerMap {
    float low;
    float high;
    int width;
    int height;

    float s(int x) const { return low + (high - low) * (static_cast<float>(x) / width); }
    float t(int y) const { return low + (high - low) * (static_cast<float>(y) / height); }
};

void emitRun(const LayerMap& map, int left, int right, int bottom, int top) {
    glTexCoord2f(map.s(left), map.t(bottom));
    glVertex2i(left, bottom);
    glTexCoord2f(map.s(right), map.t(bottom));
    glVertex2i(right, bottom);
    glTexCoord2f(map.s(right), map.t(top));
    glVertex2i(right, top);
    glTexCoord2f(map.s(left), map.t(top));
    glVertex2i(left, top);
}

// Emits one layer's quads over one row of cells, joining neighbouring lit
// cells into one run so that no pixel is drawn twice.
void emitLitRuns(const int* litCount, const LayerMap& map, int bottom, int top) {
    const TexelRange rows = texelsReached(map.t(bottom), map.t(top));
    int runStart = -1;
    for (int left = 0; left < map.width; left += cellPixels) {
        const int right = std::min(left + cellPixels, map.width);
        const bool lit = anyLit(litCount, texelsReached(map.s(left), map.s(right)), rows);
        if (lit && runStart < 0) runStart = left;
        if (!lit && runStart >= 0) {
            emitRun(map, runStart, left, bottom, top);
            runStart = -1;
        }
    }
    if (runStart >= 0) emitRun(map, runStart, map.width, bottom, top);
}

void beginWindowPixels(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// The pixels of a sum that are not 0 lie within this rectangle (inclusive);
// left > right where there are none.
struct LitRectangle {
    int left, right, bottom, top;
};

LitRectangle litRectangleOf(const GlowSum& sum, int height) {
    LitRectangle lit{std::numeric_limits<int>::max(), -1, 0, -1};
    for (int y = 0; y < height; ++y) {
        const GlowSum::Span span = sum.litSpan(y);
        if (span.first > span.last) continue;
        if (lit.left > lit.right) lit.bottom = y;
        lit.left = std::min(lit.left, span.first);
        lit.right = std::max(lit.right, span.last);
        lit.top = y;
    }
    return lit;
}

void endWindowPixels() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

FastGlowMethod fastGlowMethodFor(const char* renderer) {
    if (!renderer) return FastGlowMethod::litRuns;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "GDI Generic"}) {
        if (std::strstr(renderer, software)) return FastGlowMethod::summedImage;
    }
    return FastGlowMethod::litRuns;
}

FastGlowChoice chooseFastGlowMethod(const std::optional<FastGlowMethod>& requested, int width,
                                    int height) {
    const FastGlowMethod wanted =
        requested ? *requested
                  : fastGlowMethodFor(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    FastGlowChoice choice;
    if (wanted == FastGlowMethod::summedImage) choice.check = checkGlowSum(width, height);
    choice.method = settleFastGlowMethod(requested, wanted, choice.check);
    return choice;
}

FastGlowMethod settleFastGlowMethod(const std::optional<FastGlowMethod>& requested,
                                    FastGlowMethod wanted, const GlowSumCheck& check) {
    if (requested) return *requested;
    if (wanted == FastGlowMethod::summedImage && check.agrees) return FastGlowMethod::summedImage;
    return FastGlowMethod::litRuns;
}

std::vector<unsigned char> readGlowImage(GLuint texture) {
    std::vector<unsigned char> image(imageBytes);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, image.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return image;
}

FastGlowLayers::FastGlowLayers(FrameWork* work_)
    : work(work_), litCount(static_cast<size_t>(tableSide) * tableSide, 0) {}

void FastGlowLayers::countLitTexels(const unsigned char* image) {
    for (int y = 0; y < paddedSide; ++y) {
        const int row = wrapTexel(y - wrapBorder) * glowCaptureSize;
        for (int x = 0; x < paddedSide; ++x) {
            const int lit = image[row + wrapTexel(x - wrapBorder)] != 0;
            litCount[(y + 1) * tableSide + x + 1] = lit + litCount[y * tableSide + x + 1] +
                                                    litCount[(y + 1) * tableSide + x] -
                                                    litCount[y * tableSide + x];
        }
    }
}

void FastGlowLayers::drawLitRuns(const std::vector<unsigned char>& image, int layerCount,
                                 float insetStep, int width, int height) {
    if (image.size() != imageBytes) return;
    countLitTexels(image.data());
    const int* table = litCount.data();
    beginWindowPixels(width, height);
    glBegin(GL_QUADS);
    forEachGlowLayer(layerCount, insetStep, [table, width, height](float s, float alpha) {
        const LayerMap map{s, 1 - s, width, height};
        glColor4f(1, 1, 1, alpha);
        for (int bottom = 0; bottom < height; bottom += cellPixels) {
            emitLitRuns(table, map, bottom, std::min(bottom + cellPixels, height));
        }
    });
    glEnd();
    endWindowPixels();
}

void FastGlowLayers::startSum(const std::vector<unsigned char>& image, int layerCount,
                              float insetStep, int width, int height) {
    if (image.size() != imageBytes) return;
    // One sum at a time: a sum nobody took is finished first.
    if (started.seconds.valid()) started.seconds.wait();
    started = StartedSum{image, layerCount, insetStep, width, height, {}};
    const unsigned char* pixels = started.image.data();
    const bool counting = work && work->counting;
    GlowSum* sum = &glowSum;
    try {
        started.seconds = std::async(std::launch::async, [=] {
            FrameWork own;
            own.counting = counting;
            {
                FrameWorkSpan span(&own);
                sum->compute(pixels, width, height, layerCount, insetStep);
            }
            return own.seconds;
        });
    } catch (const std::system_error&) {
        started.seconds = std::future<double>();
    }
}

// Waits for the sum started for this image and window, if there is one, and
// counts its work; false where none was started for them.
bool FastGlowLayers::takeStartedSum(const std::vector<unsigned char>& image, int layerCount,
                                    float insetStep, int width, int height) {
    if (!started.seconds.valid()) return false;
    const double seconds = started.seconds.get();
    if (work && work->counting) work->seconds += seconds;
    return started.image == image && started.layerCount == layerCount &&
           started.insetStep == insetStep && started.width == width && started.height == height;
}

void FastGlowLayers::drawSummed(const std::vector<unsigned char>& image, int layerCount,
                                float insetStep, int width, int height) {
    if (image.size() != imageBytes) return;
    if (!takeStartedSum(image, layerCount, insetStep, width, height)) {
        glFlush();
        FrameWorkSpan span(work);
        glowSum.compute(image.data(), width, height, layerCount, insetStep);
    }
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE);
    // Only the rectangle where the sum is not 0: adding 0 changes no pixel,
    // and the figure seldom reaches the window's sides.
    const LitRectangle lit = litRectangleOf(glowSum, height);
    if (lit.left <= lit.right) {
        const GLenum names[] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS,
                                GL_UNPACK_SKIP_ROWS};
        GLint saved[4] = {4, 0, 0, 0};
        for (int i = 0; i < 4; ++i) glGetIntegerv(names[i], &saved[i]);
        const GLint wanted[4] = {1, width, lit.left, lit.bottom};
        for (int i = 0; i < 4; ++i) glPixelStorei(names[i], wanted[i]);
        beginWindowPixels(width, height);
        glRasterPos2i(lit.left, lit.bottom);
        glDrawPixels(lit.right - lit.left + 1, lit.top - lit.bottom + 1, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, glowSum.image());
        endWindowPixels();
        for (int i = 0; i < 4; ++i) glPixelStorei(names[i], saved[i]);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The colour the last layer quad leaves current.
    forEachGlowLayer(layerCount, insetStep, [](float, float alpha) { glColor4f(1, 1, 1, alpha); });
}
