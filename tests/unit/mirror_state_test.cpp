/*
 * Checks the clip planes and pass count that updateMirrorState derives from a wedge angle.
 * computeFor turns a reflection count into that angle and fills the test's own MirrorState, which
 * is separate from the one inside the scene. The expected normals follow from the angle theta and
 * the leftover h, the part of the circle that whole wedges do not fill.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/scene_fixture.h"

namespace {

// Direction of a plane's normal in degrees, [0, 360), with the program's own
// degree factor, so angles come back as they went in.
double planeDegrees(const double plane[4]) {
    double degrees = std::atan2(plane[1], plane[0]) / degToRad;
    // atan2 gives -180 to 180, so a normal at -144 degrees comes back as 216.
    return degrees < 0 ? degrees + 360.0 : degrees;
}

}  // namespace

class MirrorStateTest : public ::testing::Test {
protected:
    SceneFixture fixture{32, 32};
    MirrorState state{};

    // Sets the count and the angle together so that they agree: 10 gives 36 degrees, 10.3 about
    // 34.951.
    void computeFor(float reflections) {
        fixture.scene->nbrReflections = reflections;
        fixture.scene->updateMirrorState(&state, 360.0f / reflections);
    }
};

TEST_F(MirrorStateTest, TenReflectionsGiveTenWholeWedges) {
    ASSERT_TRUE(fixture.gl.ok());
    computeFor(10);
    EXPECT_FLOAT_EQ(state.angle, 36);
    EXPECT_EQ(state.nbrRef, 10);
    EXPECT_FALSE(state.isPartial);
    const double plane0[4] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(state.plane0[i], plane0[i]);
    // The second normal points at 180 + 36 = 216 degrees, and these are its cosine and sine.
    EXPECT_NEAR(state.plane1[0], -0.80902, 1e-5);
    EXPECT_NEAR(state.plane1[1], -0.58778, 1e-5);
    EXPECT_EQ(state.plane1[2], 0);
    EXPECT_EQ(state.plane1[3], 0);
}

TEST_F(MirrorStateTest, OddCountKeepsThePartialWedgeAtTheEndOfTheBaseWedge) {
    ASSERT_TRUE(fixture.gl.ok());
    computeFor(10.3f);
    EXPECT_EQ(state.nbrRef, 11);
    EXPECT_TRUE(state.isPartial);
    // Ten wedges of 34.951 degrees leave h = 10.485, so this normal faces 34.951 - 10.485 = 24.466
    // degrees. The other side of the partial wedge is the base wedge's own second plane.
    EXPECT_NEAR(state.partialPlane0[0], 0.91021, 1e-5);
    EXPECT_NEAR(state.partialPlane0[1], 0.41415, 1e-5);
    EXPECT_NEAR(state.plane1[0], -0.81964, 1e-5);
    EXPECT_NEAR(state.plane1[1], -0.57288, 1e-5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(state.partialPlane1[i], state.plane1[i]);
}

TEST_F(MirrorStateTest, EvenCountKeepsThePartialWedgeAtTheStartOfTheBaseWedge) {
    ASSERT_TRUE(fixture.gl.ok());
    computeFor(9.3f);
    EXPECT_EQ(state.nbrRef, 10);
    EXPECT_TRUE(state.isPartial);
    EXPECT_EQ(state.partialPlane0[0], 1);
    EXPECT_EQ(state.partialPlane0[1], 0);
    // Nine wedges of 38.710 degrees leave h = 11.613, and the normal faces 180 + 11.613 degrees.
    // The first plane is that of the base wedge.
    EXPECT_NEAR(state.partialPlane1[0], -0.97953, 1e-5);
    EXPECT_NEAR(state.partialPlane1[1], -0.20130, 1e-5);
}

TEST_F(MirrorStateTest, SmallFractionStillAddsAPartialWedge) {
    ASSERT_TRUE(fixture.gl.ok());
    computeFor(10.02f);
    EXPECT_EQ(state.nbrRef, 11);
    ASSERT_TRUE(state.isPartial);
    // Odd count: the first partial plane faces theta - h (+ 360) degrees.
    double partialAngle = std::fmod(state.angle - planeDegrees(state.partialPlane0) + 360.0, 360.0);
    EXPECT_NEAR(partialAngle, 0.7186, 1e-3);
}

TEST_F(MirrorStateTest, TinyFractionAndLeftoverAreIgnored) {
    ASSERT_TRUE(fixture.gl.ok());
    // The leftover is about 0.018 degrees, against 0.719 in the test above, so the cut-off lies
    // between the two.
    computeFor(10.0005f);
    EXPECT_EQ(state.nbrRef, 10);
    EXPECT_FALSE(state.isPartial);
}

TEST_F(MirrorStateTest, FourReflectionsGiveQuadrants) {
    ASSERT_TRUE(fixture.gl.ok());
    computeFor(4);
    EXPECT_EQ(state.nbrRef, 4);
    EXPECT_FALSE(state.isPartial);
    // Not quite zero, because the program's degree factor is slightly less than pi / 180.
    EXPECT_NEAR(state.plane1[0], -0.0000036, 1e-6);
    EXPECT_LT(state.plane1[0], 0);
    EXPECT_NEAR(state.plane1[1], -1, 1e-9);
}

TEST_F(MirrorStateTest, AnglesWithoutAWholeWedgeCountDrawNoPass) {
    ASSERT_TRUE(fixture.gl.ok());
    // Zero, infinity and NaN give no usable count, and 360 / 1e-30 is far beyond the range of int.
    const float angles[] = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            1e-30f};
    for (float angle : angles) {
        // A stale value, so the 0 below must have been written by the call.
        state.nbrRef = 99;
        fixture.scene->updateMirrorState(&state, angle);
        EXPECT_EQ(state.nbrRef, 0) << angle;
        EXPECT_FALSE(state.isPartial) << angle;
    }
}

TEST_F(MirrorStateTest, NewSceneHoldsTheGeometryOfThirtySixDegrees) {
    ASSERT_TRUE(fixture.gl.ok());
    Kaleidoscope& scene = *fixture.scene;
    // The scene works through the ms pointer, which starts at its own mirror member, already
    // computed for ten reflections.
    EXPECT_EQ(scene.ms, &scene.mirror);
    EXPECT_EQ(scene.ms->nbrRef, 10);
    EXPECT_FALSE(scene.ms->isPartial);
    EXPECT_FLOAT_EQ(scene.ms->angle, 36);
}
