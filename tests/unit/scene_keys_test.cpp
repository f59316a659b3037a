/*
 * Drives a small scene through handleKey and reads back its reflection count and wedge angle,
 * which the keys keep tied as angle = 360 / count. Up to twelve reflections the arrows step the
 * count by 0.1; above twelve they step the angle, and the count follows. The exact comparisons at
 * 4, 12 and 60 rely on the keys landing on those values instead of drifting past them.
 */
#include <gtest/gtest.h>

#include "pattern/tile_field.h"
#include "support/scene_fixture.h"

class SceneKeysTest : public ::testing::Test {
protected:
    SceneFixture fixture{32, 32};
    // Dereferences the fixture's pointer unchecked, so each test asserts gl.ok() first.
    Kaleidoscope& scene() { return *fixture.scene; }
    void press(int key, int times = 1) {
        for (int i = 0; i < times; ++i) scene().handleKey(key);
    }
};

TEST_F(SceneKeysTest, RightArrowReachesTwelveExactlyThenMovesTheAngle) {
    ASSERT_TRUE(fixture.gl.ok());
    press(VK_RIGHT, 20);
    EXPECT_EQ(scene().nbrReflections, 12.0f);
    EXPECT_EQ(scene().wedgeAngle, 30.0f);
    // Above twelve the angle drops by about 0.14285 a press: 30 becomes 29.85715, and 360 /
    // 29.85715 gives 12.0574.
    press(VK_RIGHT);
    EXPECT_NEAR(scene().wedgeAngle, 29.85715f, 1e-5);
    EXPECT_NEAR(scene().nbrReflections, 12.0574f, 1e-4);
}

TEST_F(SceneKeysTest, LeftArrowFromTwelveStepsTheCount) {
    ASSERT_TRUE(fixture.gl.ok());
    press(VK_RIGHT, 20);
    press(VK_LEFT);
    EXPECT_FLOAT_EQ(scene().nbrReflections, 11.9f);
    EXPECT_NEAR(scene().wedgeAngle, 30.2521f, 1e-4);
}

TEST_F(SceneKeysTest, LeftArrowStopsAtFourReflections) {
    ASSERT_TRUE(fixture.gl.ok());
    press(VK_LEFT, 60);
    EXPECT_EQ(scene().nbrReflections, 4.0f);
    EXPECT_EQ(scene().wedgeAngle, 90.0f);
    press(VK_LEFT, 3);
    EXPECT_EQ(scene().nbrReflections, 4.0f);
    EXPECT_EQ(scene().wedgeAngle, 90.0f);
}

TEST_F(SceneKeysTest, RightArrowClampsAtSixtyOnThe169thPressFromTwelve) {
    ASSERT_TRUE(fixture.gl.ok());
    press(VK_RIGHT, 20);
    // After 168 steps the angle is 30 - 168 * 0.14285, about 6.0012 and still above 6; the next
    // step would pass 6 and is clamped.
    press(VK_RIGHT, 168);
    EXPECT_LT(scene().nbrReflections, 60.0f);
    EXPECT_GT(scene().wedgeAngle, 6.0f);
    press(VK_RIGHT);
    EXPECT_EQ(scene().nbrReflections, 60.0f);
    EXPECT_EQ(scene().wedgeAngle, 6.0f);
    press(VK_RIGHT, 5);
    EXPECT_EQ(scene().nbrReflections, 60.0f);
}

TEST_F(SceneKeysTest, LeftArrowFromNineteenSnapsToTwelve) {
    ASSERT_TRUE(fixture.gl.ok());
    press('8');
    float previous = scene().nbrReflections;
    int presses = 0;
    // From 360 / 19, about 18.95 degrees, some 78 steps reach 30. The limit of 100 turns a missed
    // twelve into a failure instead of an endless loop.
    while (scene().nbrReflections != 12.0f && presses < 100) {
        press(VK_LEFT);
        ++presses;
        EXPECT_LT(scene().nbrReflections, previous);
        previous = scene().nbrReflections;
    }
    EXPECT_EQ(scene().nbrReflections, 12.0f);
    EXPECT_EQ(scene().wedgeAngle, 30.0f);
    EXPECT_LT(presses, 100);
}

TEST_F(SceneKeysTest, DigitsGiveTheOddCounts) {
    ASSERT_TRUE(fixture.gl.ok());
    const float counts[] = {5, 7, 9, 11, 13, 15, 17, 19};
    for (int digit = 1; digit <= 8; ++digit) {
        press('0' + digit);
        EXPECT_EQ(scene().nbrReflections, counts[digit - 1]);
        EXPECT_EQ(scene().wedgeAngle, 360.0f / counts[digit - 1]);
    }
}

TEST_F(SceneKeysTest, KeysWithoutACommandChangeNothing) {
    ASSERT_TRUE(fixture.gl.ok());
    // Leaves the default ten behind, so a key that reset the count would show.
    press(VK_RIGHT, 3);
    const float count = scene().nbrReflections;
    const float angle = scene().wedgeAngle;
    const int keys[] = {'9', '0', VK_NUMPAD0, VK_NUMPAD0 + 5, 'A', 'Q', VK_F1, VK_SPACE, 0, 255};
    for (int key : keys) {
        press(key);
        EXPECT_EQ(scene().nbrReflections, count) << key;
        EXPECT_EQ(scene().wedgeAngle, angle) << key;
        EXPECT_FALSE(scene().mirrorsOff) << key;
        EXPECT_FALSE(scene().glowOff) << key;
    }
}

TEST_F(SceneKeysTest, SwitchesFlipTheirFlags) {
    ASSERT_TRUE(fixture.gl.ok());
    press('M');
    EXPECT_TRUE(scene().mirrorsOff);
    press('M');
    EXPECT_FALSE(scene().mirrorsOff);
    press('S');
    EXPECT_TRUE(scene().glowOff);
    press(VK_UP);
    EXPECT_FALSE(scene().glowOff);
}

TEST_F(SceneKeysTest, DownArrowStartsAQuickTransitionAndReplacesTheTiles) {
    ASSERT_TRUE(fixture.gl.ok());
    ASSERT_NE(scene().tileField, nullptr);
    fixture.clock.setSeconds(3.0);
    // The tick comes before the key so that the new tiles are stamped with second 3.
    scene().tickClock();
    press(VK_DOWN);
    EXPECT_EQ(scene().tileField->transitionLength, 5);
    EXPECT_EQ(scene().tileField->transitionStep, 0);
    // Placed afresh now: column 0 is born at this very moment.
    EXPECT_FLOAT_EQ(scene().tileField->tiles[0].birthTime, 3.0f);
}
