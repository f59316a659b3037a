#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "render/glow_sum.h"

namespace {

// The layers' alphas in 8 bits: 0.075 falling by 0.075 / 12 a layer.
const int layerAlpha8[12] = {19, 18, 16, 14, 13, 11, 10, 8, 6, 5, 3, 2};

// Luminance times alpha over 255, rounded half up, summed over the layers.
int uniformSum(int luminance, int layers) {
    int total = 0;
    for (int i = 0; i < layers; ++i) total += (2 * luminance * layerAlpha8[i] + 255) / 510;
    return total;
}

std::vector<unsigned char> uniformCapture(unsigned char level) {
    return std::vector<unsigned char>(128 * 128, level);
}

}  // namespace

struct UniformCase {
    int level;
    int layers;
};

class GlowSumOfUniformCapture : public ::testing::TestWithParam<UniformCase> {};

// Filtering a uniform capture gives its level everywhere, so every pixel gets
// exactly the sum of the layers' rounded additions.
TEST_P(GlowSumOfUniformCapture, AddsEachLayerRoundedTo8Bits) {
    const UniformCase c = GetParam();
    const std::vector<unsigned char> capture = uniformCapture(static_cast<unsigned char>(c.level));
    GlowSum sum;
    const int width = 37, height = 23;
    sum.compute(capture.data(), width, height, c.layers, 0.02f);
    const int expected = uniformSum(c.level, c.layers);
    for (int i = 0; i < width * height; ++i) {
        ASSERT_EQ(sum.image()[i], expected) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GlowSumOfUniformCapture,
                         ::testing::Values(UniformCase{0, 12}, UniformCase{1, 12},
                                           UniformCase{7, 12}, UniformCase{100, 12},
                                           UniformCase{128, 12}, UniformCase{255, 12},
                                           UniformCase{255, 1}, UniformCase{255, 0}));

TEST(GlowSum, UniformLevelsGiveTheHandWorkedSums) {
    // 7 x 19 / 255 = 0.52 rounds up, 7 x 18 / 255 = 0.49 down; 255 adds each alpha.
    EXPECT_EQ(uniformSum(7, 12), 1);
    EXPECT_EQ(uniformSum(255, 12), 125);
}

TEST(GlowSum, LoneTexelLightsItsOwnPlaceAndWrapsAtTheEdge) {
    std::vector<unsigned char> capture(128 * 128, 0);
    capture[64 * 128 + 64] = 255;  // the centre
    capture[64 * 128 + 0] = 255;   // the left edge, halfway up
    GlowSum sum;
    const int width = 640, height = 480;
    sum.compute(capture.data(), width, height, 12, 0.02f);
    auto at = [&](int x, int y) { return static_cast<int>(sum.image()[y * width + x]); };
    EXPECT_GT(at(width / 2, height / 2), 0);
    EXPECT_GT(at(1, height / 2 + 2), 0) << "the edge texel's own side";
    EXPECT_GT(at(width - 1, height / 2 + 2), 0) << "filtering wraps to the opposite edge";
    EXPECT_EQ(at(width / 4, height / 2), 0);
    EXPECT_EQ(at(width / 2, height / 4), 0);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(width - 1, height - 1), 0);
}

TEST(GlowSum, WindowWithoutPixelsIsLeftAlone) {
    const std::vector<unsigned char> capture = uniformCapture(255);
    GlowSum sum;
    sum.compute(capture.data(), 4, 4, 12, 0.02f);
    for (int size : {0, -3}) {
        sum.compute(capture.data(), size, 4, 12, 0.02f);
        sum.compute(capture.data(), 4, size, 12, 0.02f);
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sum.image()[i], 125);
}

namespace {

// The layers added one pixel at a time, exactly as the driver's 8-bit
// arithmetic does and with nothing skipped: what the sum must equal.
std::vector<int> plainSum(const std::vector<unsigned char>& capture, int width, int height) {
    // The stretch of a layer is taken in float, as the layer's quad has it.
    auto sample = [](int index, int count, float low, float high, int& texel, int& weight) {
        const double coordinate = low + static_cast<double>(high - low) * (index + 0.5) / count;
        const long fixed = std::lround((coordinate * 128 - 0.5) * 256);
        const long whole = fixed >= 0 ? fixed / 256 : -((-fixed + 255) / 256);
        texel = static_cast<int>(whole & 127);
        weight = static_cast<int>(fixed - whole * 256);
    };
    auto mix = [](int a, int b, int weight) {
        return (a * (256 - weight) + b * weight + 128) >> 8;
    };
    std::vector<int> total(static_cast<size_t>(width) * height, 0);
    float inset = 0, alpha = 0.075f;
    for (int layer = 0; layer < 12; ++layer, inset += 0.02f, alpha -= 0.075f / 12) {
        const int alpha8 = static_cast<int>(std::lround(alpha * 255.0f));
        const float low = inset, high = 1 - inset;
        for (int y = 0; y < height; ++y) {
            int row, rowWeight;
            sample(y, height, low, high, row, rowWeight);
            for (int x = 0; x < width; ++x) {
                int column, columnWeight;
                sample(x, width, low, high, column, columnWeight);
                auto texel = [&](int r, int c) { return capture[(r & 127) * 128 + (c & 127)]; };
                const int below = mix(texel(row, column), texel(row, column + 1), columnWeight);
                const int above =
                    mix(texel(row + 1, column), texel(row + 1, column + 1), columnWeight);
                const int product = mix(below, above, rowWeight) * alpha8 + 128;
                total[static_cast<size_t>(y) * width + x] += (product + (product >> 8)) >> 8;
            }
        }
    }
    for (int& value : total) value = std::min(value, 255);
    return total;
}

// A figure of random levels in a disc with black around it, a lit texel in
// each corner (where filtering wraps) and a few lone texels.
std::vector<unsigned char> figureCapture(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> capture(128 * 128, 0);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int dx = x - 64, dy = y - 60;
            if (dx * dx + dy * dy < 40 * 40) capture[y * 128 + x] = random() % 256;
        }
    }
    for (int corner : {0, 127, 127 * 128, 128 * 128 - 1}) capture[corner] = 255;
    for (int i = 0; i < 6; ++i) capture[random() % (128 * 128)] = 1 + random() % 255;
    return capture;
}

}  // namespace

struct WindowSize {
    int width;
    int height;
};

class GlowSumAgainstPlainSum : public ::testing::TestWithParam<WindowSize> {};

// However the sum is split into rows, runs and vector steps, and whatever
// it skips, every pixel is what the plain sum gives, and every pixel outside
// its row's lit span is black.
TEST_P(GlowSumAgainstPlainSum, MatchesEveryPixelAndItsLitSpans) {
    const WindowSize size = GetParam();
    GlowSum sum;
    for (unsigned seed : {1u, 2u}) {
        const std::vector<unsigned char> capture = figureCapture(seed);
        sum.compute(capture.data(), size.width, size.height, 12, 0.02f);
        const std::vector<int> expected = plainSum(capture, size.width, size.height);
        for (int y = 0; y < size.height; ++y) {
            const GlowSum::Span lit = sum.litSpan(y);
            for (int x = 0; x < size.width; ++x) {
                const size_t i = static_cast<size_t>(y) * size.width + x;
                ASSERT_EQ(sum.image()[i], expected[i])
                    << "seed " << seed << " at " << x << "," << y;
                if (x < lit.first || x > lit.last) {
                    ASSERT_EQ(sum.image()[i], 0) << "outside the lit span at " << x << "," << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GlowSumAgainstPlainSum,
                         ::testing::Values(WindowSize{1, 1}, WindowSize{37, 23},
                                           WindowSize{128, 128}, WindowSize{333, 77},
                                           WindowSize{640, 480}, WindowSize{1921, 35}));
