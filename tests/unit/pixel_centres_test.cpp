#include <gtest/gtest.h>

#include <vector>

#include "render/pixel_centres.h"

namespace {

// Object coordinates equal to window coordinates over a 10 x 10 viewport at
// the given corner: the orthographic projection of (left .. left + 10).
PixelCentreTest windowTest(int left = 0, int bottom = 0) {
    const double size = 10;
    const double m[16] = {2 / size,
                          0,
                          0,
                          0,
                          0,
                          2 / size,
                          0,
                          0,
                          0,
                          0,
                          1,
                          0,
                          -1 - 2 * left / size,
                          -1 - 2 * bottom / size,
                          0,
                          1};
    const int viewport[4] = {left, bottom, 10, 10};
    return PixelCentreTest(m, viewport);
}

struct Polygon {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
    bool covers;
};

bool covers(const PixelCentreTest& test, const Polygon& p) {
    return test.coversAny(p.x.data(), p.y.data(), static_cast<int>(p.x.size()), 0);
}

}  // namespace

TEST(PixelCentres, CountOnlyPolygonsOverAPixelCentre) {
    const Polygon cases[] = {
        {"small triangle round a centre", {2.3, 2.8, 2.5}, {2.3, 2.3, 2.8}, true},
        {"the same, wound the other way", {2.5, 2.8, 2.3}, {2.8, 2.3, 2.3}, true},
        {"small triangle between centres", {2.6, 3.4, 3.0}, {2.6, 2.6, 3.4}, false},
        {"strip between two columns of centres", {2.6, 3.4, 3.4, 2.6}, {0, 0, 10, 10}, false},
        {"strip whose edge passes within slack of centres",
         {2.55, 3.4, 3.4, 2.55},
         {0, 0, 2, 2},
         true},
        {"edge straight through a centre", {2.5, 3.4, 3.4, 2.5}, {2.1, 2.1, 2.9, 2.9}, true},
        {"whole window", {0, 10, 10, 0}, {0, 0, 10, 10}, true},
        {"left of the viewport", {-3, -1, -2}, {2, 2, 4}, false},
        {"above the viewport", {2, 4, 3}, {10.6, 10.6, 12}, false},
        {"two corners make a line", {2, 3}, {2.5, 2.5}, false},
        {"hexagon round a centre",
         {7.3, 7.6, 7.8, 7.7, 7.4, 7.2},
         {7.2, 7.2, 7.5, 7.8, 7.8, 7.5},
         true},
    };
    const PixelCentreTest test = windowTest();
    for (const Polygon& p : cases) EXPECT_EQ(covers(test, p), p.covers) << p.name;
}

TEST(PixelCentres, CountTheCentresOfTheViewportItself) {
    // Centres of the viewport from (20, 30) sit at 20.5, 21.5, ...
    const PixelCentreTest test = windowTest(20, 30);
    EXPECT_TRUE(covers(test, {"", {22.3, 22.8, 22.5}, {32.3, 32.3, 32.8}, true}));
    EXPECT_FALSE(covers(test, {"", {2.3, 2.8, 2.5}, {2.3, 2.3, 2.8}, false}));
}

TEST(PixelCentres, CountACornerAtOrBehindTheEye) {
    // w = z: a corner at z = -1 lies behind the eye, where projecting it
    // would misplace the polygon.
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    const int viewport[4] = {0, 0, 10, 10};
    const PixelCentreTest test(m, viewport);
    const double x[3] = {50, 51, 50}, y[3] = {50, 50, 51};
    EXPECT_TRUE(test.coversAny(x, y, 3, -1));
}

TEST(PixelCentres, FollowTheCopyAsGlRotatesAndMirrorsIt) {
    // Round object (2.5, -7.5): below the window until turned.
    const Polygon piece{"", {2.3, 2.7, 2.5}, {-7.7, -7.7, -7.3}, true};
    const PixelCentreTest field = windowTest();
    EXPECT_FALSE(covers(field, piece));
    EXPECT_TRUE(covers(field.turned(90, false), piece)) << "turned to (7.5, 2.5)";
    EXPECT_FALSE(covers(field.turned(-90, false), piece)) << "turned to (-7.5, -2.5)";
    EXPECT_FALSE(covers(field.turned(90, true), piece)) << "mirrored, then turned to (7.5, -2.5)";
    EXPECT_TRUE(covers(field.turned(180, true), piece)) << "mirrored, then turned to (2.5, 7.5)";
}

// A unit of object x and y spans the window's pixels as the transform
// stretches it: the fewest in any direction, however the object is turned,
// and fewer the further a perspective puts it; nothing where the test
// places nothing.
TEST(PixelCentreTest, SmallestPixelsPerUnitIsTheNarrowerStretch) {
    // x over 200 pixels, y over 100, both for 2 units: 100 and 50 a unit.
    const double stretch[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int viewport[4] = {0, 0, 200, 100};
    const PixelCentreTest flat(stretch, viewport);
    EXPECT_NEAR(flat.smallestPixelsPerUnit(0, 0, 0), 50, 1e-9);
    EXPECT_NEAR(flat.turned(30, false).smallestPixelsPerUnit(0.2, 0.1, 0), 50, 1e-9);
    EXPECT_NEAR(flat.turned(75, true).smallestPixelsPerUnit(0, 0, 0), 50, 1e-9);
    // w = -z: a unit twice as far away spans half as many pixels.
    const double perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0};
    const PixelCentreTest deep(perspective, viewport);
    EXPECT_NEAR(deep.smallestPixelsPerUnit(0, 0, -2), 25, 1e-9);
    EXPECT_NEAR(deep.smallestPixelsPerUnit(0.3, -0.2, -4), 12.5, 1e-9);
    EXPECT_EQ(deep.smallestPixelsPerUnit(0, 0, 1), 0) << "behind the eye";
    EXPECT_EQ(PixelCentreTest::countingEverything().smallestPixelsPerUnit(0, 0, 0), 0);
}
