#include <gtest/gtest.h>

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
