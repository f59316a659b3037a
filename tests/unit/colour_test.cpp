/*
 * Checks hsvToRgb against worked colours, with hue counted in whole turns, so 1/6 is yellow. The
 * tables pass through expectRgb, which allows 1e-5 per channel; greys are compared exactly.
 */
#include "pattern/colour.h"

#include <gtest/gtest.h>

namespace {

struct HsvCase {
    float h, s, v;
    float r, g, b;
};

void expectRgb(const HsvCase& c) {
    // No expected channel is near -9, so one left unwritten fails.
    Vec3 rgb(-9, -9, -9);
    hsvToRgb(c.h, c.s, c.v, rgb);
    EXPECT_NEAR(rgb.x, c.r, 1e-5f) << "hsv " << c.h << ", " << c.s << ", " << c.v;
    EXPECT_NEAR(rgb.y, c.g, 1e-5f) << "hsv " << c.h << ", " << c.s << ", " << c.v;
    EXPECT_NEAR(rgb.z, c.b, 1e-5f) << "hsv " << c.h << ", " << c.s << ", " << c.v;
}

}  // namespace

TEST(HsvToRgb, PrimaryAndSecondaryHues) {
    // The last row lies halfway through sector 4 (0.75 * 6 = 4.5): red 0.8 * (1 - 0.5 * 0.5) =
    // 0.6, green 0.8 * (1 - 0.5) = 0.4.
    const HsvCase cases[] = {
        {0.0f, 1, 1, 1, 0, 0},         {1.0f / 6, 1, 1, 1, 1, 0},
        {2.0f / 6, 1, 1, 0, 1, 0},     {0.5f, 1, 1, 0, 1, 1},
        {4.0f / 6, 1, 1, 0, 0, 1},     {5.0f / 6, 1, 1, 1, 0, 1},
        {1.0f / 12, 1, 1, 1, 0.5f, 0}, {0.75f, 0.5f, 0.8f, 0.6f, 0.4f, 0.8f},
    };
    for (const HsvCase& c : cases) expectRgb(c);
}

TEST(HsvToRgb, HueOfOneOrMoreCountsAsZero) {
    // Hue 1.5 tells this from wrapping, which would give the cyan of 0.5.
    const HsvCase cases[] = {
        {1.0f, 1, 1, 1, 0, 0}, {1.5f, 1, 1, 1, 0, 0}, {1.0f, 0.5f, 1, 1, 0.5f, 0.5f}};
    for (const HsvCase& c : cases) expectRgb(c);
}

TEST(HsvToRgb, ZeroSaturationIsGreyWhateverTheHue) {
    for (float h : {-0.7f, 0.0f, 0.3f, 0.99f, 2.0f}) {
        for (float v : {0.0f, 0.25f, 1.0f, 1.3f}) {
            Vec3 rgb;
            hsvToRgb(h, 0, v, rgb);
            EXPECT_EQ(rgb.x, v);
            EXPECT_EQ(rgb.y, v);
            EXPECT_EQ(rgb.z, v);
        }
    }
}

TEST(HsvToRgb, NegativeHuesAreNotWrapped) {
    // For -0.25, -1.5 truncates to -1, leaving fraction -0.5 and blue 1 + 0.5 = 1.5.
    const HsvCase cases[] = {
        // Just below zero: sector 0 with a negative fraction.
        {-0.1f, 1, 1, 1, -0.6f, 0},
        // At -1/6 turn or below: the last row, with a fraction in (-1, 0].
        {-0.5f, 1, 1, 1, 0, 1},
        {-0.25f, 1, 1, 1, 0, 1.5f},
    };
    for (const HsvCase& c : cases) expectRgb(c);
}

TEST(HsvToRgb, OutOfRangeSaturationAndValueAreNotClamped) {
    // Saturation 1.5 gives 1 - 1.5 = -0.5.
    const HsvCase cases[] = {{0.0f, 1.5f, 1, 1, -0.5f, -0.5f}, {0.5f, 1, 2, 0, 2, 2}};
    for (const HsvCase& c : cases) expectRgb(c);
}
