/*
 * Checks the life of a tile: where the grid puts it, which looks it draws at birth, how it moves,
 * turns and pulses with its phase, and what drawing leaves in the GL state. Fixture tests set the
 * scene clock by hand and then update or draw, so results follow from chosen times. The phase is
 * the share of a 20-second life that has passed; going past 1 brings a rebirth and moves the
 * field's transition on by one step. The other tests feed plain numbers to the arithmetic helpers,
 * without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "pattern/colour.h"
#include "pattern/noise.h"
#include "pattern/random.h"
#include "pattern/tile_field.h"
#include "pattern/tile_looks.h"
#include "render/kaleidoscope.h"
#include "support/gl_state.h"
#include "support/headless_gl.h"

namespace {

const float pi = 3.14159265f;

// The scene's own field, placed afresh at a time the test chooses.
class TileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        scene = std::make_unique<Kaleidoscope>(64, 64);
        field = scene->tileField;
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->tiles, nullptr);
        ASSERT_EQ(currentTileField, field);
    }

    // The clock must be set before resetTiles, because birth times and noise lookups are taken
    // from it. The transition has 236 steps, more than the 225 births of one full life.
    void resetAt(float seconds) {
        scene->timeSeconds = seconds;
        field->resetTiles();
        // A long transition, so counted steps do not roll over.
        field->startTransition(21.0f);
    }

    Tile& tile(int index) { return field->tiles[index]; }

    HeadlessGl gl{64, 64};
    std::unique_ptr<Kaleidoscope> scene;
    TileField* field = nullptr;
};

}  // namespace

TEST_F(TileTest, PlacementFollowsTheGrid) {
    resetAt(7.0f);
    // Tiles are stored column by column, so index = column * 15 + row: 29 is column 1, row 14.
    const struct {
        int index;
        int column;
        int row;
    } cases[] = {{0, 0, 0}, {16, 1, 1}, {29, 1, 14}, {224, 14, 14}};
    for (const auto& c : cases) {
        const Tile& t = tile(c.index);
        EXPECT_FLOAT_EQ(t.gridX, c.column / 15.0f) << "tile " << c.index;
        EXPECT_FLOAT_EQ(t.gridY, c.row / 15.0f) << "tile " << c.index;
        EXPECT_FLOAT_EQ(t.phase, t.gridX) << "tile " << c.index;
        // A tile starts as if it had already lived its column's share: column 14 has phase 14/15
        // and a birth time of 7 - 18.67 = -11.67.
        EXPECT_FLOAT_EQ(t.birthTime, 7.0f - 20.0f * t.phase) << "tile " << c.index;
        EXPECT_FLOAT_EQ(t.position.y, -4.0f * t.gridY) << "tile " << c.index;
        EXPECT_EQ(t.position.z, 0.0f) << "tile " << c.index;
    }
    EXPECT_EQ(tile(0).phase, 0.0f);
}

TEST_F(TileTest, BirthDrawsItsLooksFromTheNoiseAndTheParameters) {
    const float now = 12.5f;
    resetAt(now);
    for (int index : {0, 37, 118, 224}) {
        const Tile& t = tile(index);
        const float x = t.gridX, y = t.gridY;
        // Noise is read at the clock time of the reset, not at the tile's birth time, which may
        // lie in the past. The offsets move each look to its own place in the noise.
        EXPECT_FLOAT_EQ(t.spin,
                        lifeSpin(gradientNoise3(x + 14.5f, y + 4.5f, now), field->spinSpread));
        EXPECT_EQ(t.disc, discFromNoise(gradientNoise3(x + 30, y, now), 8));
        EXPECT_FLOAT_EQ(t.scale,
                        2 * gradientNoise3(x + 30, y + 30, now) * field->sizeSpread + 0.25f);
        const float hue =
            2 * (2 * gradientNoise3(x, y, now) - 0.5f) * field->hueSpread + field->hueBase;
        const float sat = 2 * (2 * gradientNoise3(x + 10, y + 10, now) - 0.5f) * field->satSpread +
                          field->satBase;
        const float val = 2 * (2 * gradientNoise3(x + 20, y + 20, now) - 0.5f) * field->valSpread +
                          field->valBase;
        Vec3 rgb;
        hsvToRgb(wrapOnce(hue), wrapOnce(sat), wrapOnce(val), rgb);
        EXPECT_FLOAT_EQ(t.baseColour.r, rgb.x) << "tile " << index;
        EXPECT_FLOAT_EQ(t.baseColour.g, rgb.y) << "tile " << index;
        EXPECT_FLOAT_EQ(t.baseColour.b, rgb.z) << "tile " << index;
        EXPECT_GE(t.baseColour.a, 0.5f);
        EXPECT_LE(t.baseColour.a, 1.0f);
        EXPECT_EQ(t.pulseColour.r, 0.0f);
        EXPECT_EQ(t.pulseColour.g, 0.0f);
        EXPECT_EQ(t.pulseColour.b, 0.0f);
        EXPECT_GE(t.baseColour.a + t.pulseColour.a, 0.0f);
        EXPECT_LE(t.baseColour.a + t.pulseColour.a, 1.0f + 1e-6f);
        EXPECT_FLOAT_EQ(t.texW, 0.125f);
        EXPECT_FLOAT_EQ(t.texH, 1.0f);
        EXPECT_EQ(t.texT, 0.0f);
        EXPECT_FLOAT_EQ(t.texS, t.disc * 0.125f);
    }
}

TEST_F(TileTest, BirthTakesTwoRandomDrawsForTheOpacity) {
    resetAt(3.0f);
    seedRandom(99);
    tile(5).respawn();
    seedRandom(99);
    // The order of the two draws matters: the base level first, then the level at full pulse.
    // Draws of 0.6 and 0.5 give a base of 0.8 and a pulse of -0.3.
    const float base = (randUnit() + 1.0f) * 0.5f;
    const float pulse = randUnit() - base;
    EXPECT_FLOAT_EQ(tile(5).baseColour.a, base);
    EXPECT_FLOAT_EQ(tile(5).pulseColour.a, pulse);
}

TEST_F(TileTest, ColumnsAreBornAgainOnTheirStaggeredSchedule) {
    const float t0 = 100.0f;
    resetAt(t0);
    const float column14Birth = tile(224).birthTime;
    const float column13Birth = tile(13 * 15).birthTime;
    const float column0Birth = tile(0).birthTime;

    // Column 14 starts with 1/15 of its life left, 20 / 15 = 4/3 seconds, so this time and the
    // next lie just before and just after its rebirth.
    scene->timeSeconds = t0 + 4.0f / 3.0f - 0.01f;
    field->update();
    EXPECT_EQ(tile(224).birthTime, column14Birth);
    EXPECT_EQ(field->transitionStep, 0);

    scene->timeSeconds = t0 + 4.0f / 3.0f + 0.01f;
    field->update();
    EXPECT_NE(tile(224).birthTime, column14Birth);
    EXPECT_NE(tile(14 * 15).birthTime, column14Birth);
    EXPECT_EQ(tile(13 * 15).birthTime, column13Birth);
    EXPECT_EQ(field->transitionStep, 15);

    // Columns 13 to 1 have followed by now; column 0 started at phase 0 and needs the full 20
    // seconds.
    scene->timeSeconds = t0 + 20.0f - 0.01f;
    field->update();
    EXPECT_EQ(tile(0).birthTime, column0Birth);
    scene->timeSeconds = t0 + 20.0f + 0.01f;
    field->update();
    EXPECT_NE(tile(0).birthTime, column0Birth);
    EXPECT_NEAR(tile(0).phase, 0.0005f, 1e-5f);
    // Every column once: 15 steps each.
    EXPECT_EQ(field->transitionStep, 225);
}

TEST_F(TileTest, PhaseOfExactlyOneIsNotYetARebirth) {
    resetAt(8.0f);
    Tile& t = tile(0);
    // (28 - 8) / 20 is exactly 1, and rebirth needs a phase above 1, so the tile still stands at
    // the end of its path with its turn complete.
    scene->timeSeconds = 28.0f;
    t.update();
    EXPECT_EQ(t.phase, 1.0f);
    EXPECT_EQ(t.birthTime, 8.0f);
    EXPECT_EQ(field->transitionStep, 0);
    EXPECT_FLOAT_EQ(t.position.x, 4.0f - t.scale);
    EXPECT_FLOAT_EQ(t.turn, t.spin);

    // Phase 1.025 becomes 0.025, and the birth time is set to the scheduled 28, not to the current
    // 28.5, so late updates do not shift the stagger.
    scene->timeSeconds = 28.5f;
    t.update();
    EXPECT_NEAR(t.phase, 0.025f, 1e-6f);
    EXPECT_NEAR(t.birthTime, 28.0f, 1e-5f);
    EXPECT_EQ(field->transitionStep, 1);
}

TEST_F(TileTest, LongStallGivesOneRebirthAndOneStep) {
    resetAt(0.0f);
    Tile& t = tile(0);
    // 46 / 20 = 2.3 lives: the whole lives are dropped and 0.3 remains, so the birth time moves to
    // 40. The skipped life brings no extra step.
    scene->timeSeconds = 46.0f;
    t.update();
    EXPECT_NEAR(t.phase, 0.3f, 1e-5f);
    EXPECT_NEAR(t.birthTime, 40.0f, 1e-4f);
    EXPECT_EQ(field->transitionStep, 1);
    EXPECT_FLOAT_EQ(t.position.x, 4.0f * t.phase - t.scale);
    EXPECT_FLOAT_EQ(t.turn, t.spin * t.phase);
}

TEST_F(TileTest, ClockRunningAheadRebirthsEveryTileOnceKeepingTheStagger) {
    resetAt(10.0f);
    // 100 seconds are five whole lives, so each tile is due for rebirth and keeps its fraction,
    // column / 15.
    scene->timeSeconds = 110.0f;
    field->update();
    EXPECT_EQ(field->transitionStep, 225);
    for (int column = 0; column < 15; ++column) {
        const Tile& t = tile(column * 15 + 4);
        EXPECT_NEAR(t.phase, column / 15.0f, 1e-4f) << "column " << column;
    }
}

TEST(TileArithmetic, DiscIsTheTruncatedRemainderWithTheSignOfTheDividend) {
    // The results match noise * 16 cut toward zero, then the remainder by 8: -0.3 gives -4.8 and
    // so -4; 0.6 gives 9.6, so 9 and then 1.
    const struct {
        float noise;
        int disc;
    } cases[] = {{-0.3f, -4}, {0.6f, 1}, {0.0f, 0}, {-0.45f, -7},
                 {0.44f, 7},  {0.5f, 0}, {-0.5f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(discFromNoise(c.noise, 8), c.disc) << "noise " << c.noise;
    }
}

TEST(TileArithmetic, DiscTextureCoordinatesInTheStrip) {
    MaskImage strip{};
    strip.width = 512;
    strip.height = 64;
    Tile t{};
    t.disc = -4;
    t.fitDiscTexture(&strip);
    EXPECT_FLOAT_EQ(t.texS, -0.5f);
    EXPECT_EQ(t.texT, 0.0f);
    EXPECT_FLOAT_EQ(t.texW, 0.125f);
    EXPECT_FLOAT_EQ(t.texH, 1.0f);
    t.disc = 7;
    t.fitDiscTexture(&strip);
    EXPECT_FLOAT_EQ(t.texS, 0.875f);
}

TEST(TileArithmetic, StripThatFailedToLoadGivesFiniteCoordinates) {
    MaskImage empty{};
    Tile t{};
    t.disc = -3;
    for (const MaskImage* strip :
         {static_cast<const MaskImage*>(&empty), static_cast<const MaskImage*>(nullptr)}) {
        // NaN compares unequal to everything, so a coordinate that the call does not write shows
        // up below. Zero sizes and a null strip must both end in zeros.
        t.texS = t.texW = t.texH = t.texT = NAN;
        t.fitDiscTexture(strip);
        EXPECT_EQ(t.texS, 0.0f);
        EXPECT_EQ(t.texT, 0.0f);
        EXPECT_EQ(t.texW, 0.0f);
        EXPECT_EQ(t.texH, 0.0f);
    }
}

TEST(TileArithmetic, SpinIsAtLeastTwoTurns) {
    // The results match 4 * noise * spread with a floor of 720: 0.5 * 1000 gives 2000, while 0.1 *
    // 1000 gives 400 and is raised. Negative noise also ends at the floor.
    const struct {
        float noise;
        float spread;
        float spin;
    } cases[] = {{-0.5f, 3000, 720}, {0.1f, 1000, 720},  {0.0f, 0, 720},
                 {0.18f, 1000, 720}, {0.5f, 1000, 2000}, {0.7f, 3200, 8960}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(lifeSpin(c.noise, c.spread), c.spin) << c.noise << " x " << c.spread;
    }
}

TEST(TileArithmetic, WrapIsOneStepEachWay) {
    // One is added below 0 or taken off above 1, a single time, so -1.4 is still out of range at
    // -0.4. Both 0 and 1 are left alone.
    const struct {
        float in;
        float out;
    } cases[] = {{-0.3f, 0.7f}, {1.2f, 0.2f}, {-1.4f, -0.4f}, {2.5f, 1.5f},
                 {0.0f, 0.0f},  {1.0f, 1.0f}, {0.45f, 0.45f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(wrapOnce(c.in), c.out, 1e-6f) << c.in;
    }
}

TEST(TileArithmetic, PulseIsFullAtBirthAndEmptyAnEighthOfALifeLater) {
    EXPECT_FLOAT_EQ(tilePulse(0.0f), 1.0f);
    EXPECT_NEAR(tilePulse(0.125f), 0.0f, 1e-6f);
    EXPECT_NEAR(tilePulse(0.25f), 1.0f, 1e-5f);
}

TEST(TileArithmetic, LogoFadesFromYellowToBlueOverTenPiSeconds) {
    EXPECT_FLOAT_EQ(logoFade(0.0f), 1.0f);
    EXPECT_NEAR(logoFade(10.0f * pi), 0.0f, 1e-6f);
    EXPECT_NEAR(logoFade(5.0f * pi), 0.5f, 1e-6f);
}

TEST_F(TileTest, OpacityPulsesBetweenItsTwoLevels) {
    resetAt(1.0f);
    Tile& t = tile(3);
    // Alpha is base + pulse * tilePulse(phase): 0.8 - 0.3 = 0.5 at full pulse, and plain 0.8 at
    // phase 0.125, where the pulse is empty.
    t.baseColour = Colour4{0.2f, 0.4f, 0.6f, 0.8f};
    t.pulseColour = Colour4{0.0f, 0.0f, 0.0f, -0.3f};
    const struct {
        float phase;
        float alpha;
    } cases[] = {{0.0f, 0.5f}, {0.125f, 0.8f}};
    for (const auto& c : cases) {
        t.phase = c.phase;
        field->beginDraw(false);
        t.draw();
        field->endDraw();
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_NEAR(colour[0], 0.2f, 1e-6f);
        EXPECT_NEAR(colour[1], 0.4f, 1e-6f);
        EXPECT_NEAR(colour[2], 0.6f, 1e-6f);
        EXPECT_NEAR(colour[3], c.alpha, 1e-5f) << "phase " << c.phase;
    }
}

TEST_F(TileTest, LogoBannerColourFollowsTheTime) {
    const struct {
        float seconds;
        float r, g, b;
    } cases[] = {{0.0f, 1, 1, 0}, {10.0f * pi, 0, 0, 1}};
    for (const auto& c : cases) {
        scene->timeSeconds = c.seconds;
        // No tiles are drawn here, because drawing one replaces the current colour that the banner
        // leaves behind.
        field->beginDraw(true);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        field->endDraw();
        EXPECT_NEAR(colour[0], c.r, 1e-5f) << "at " << c.seconds;
        EXPECT_NEAR(colour[1], c.g, 1e-5f) << "at " << c.seconds;
        EXPECT_NEAR(colour[2], c.b, 1e-5f) << "at " << c.seconds;
        EXPECT_NEAR(colour[3], 0.1f, 1e-6f) << "at " << c.seconds;
    }
}

TEST_F(TileTest, DrawingStateIsSetAndUndone) {
    scene->timeSeconds = 33.0f;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A matrix other than the identity, so that resetting it instead of restoring it would be
    // noticed.
    glTranslatef(0.5f, -1.0f, -2.0f);
    const MatrixPair before = MatrixPair::current();

    field->beginDraw(true);
    EXPECT_TRUE(switchedAs(
        {{GL_BLEND, true}, {GL_CULL_FACE, true}, {GL_TEXTURE_2D, true}, {GL_DEPTH_TEST, false}}));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    // Even with the banner asked for, the disc strip must be the texture bound on return, ready
    // for drawTiles.
    EXPECT_EQ(static_cast<GLuint>(boundTexture()), field->discImage->textureName);
    EXPECT_EQ(mode, GL_MODULATE);
    field->drawTiles();
    field->endDraw();

    EXPECT_TRUE(matricesAsBefore(before));
    EXPECT_TRUE(switchedAs(
        {{GL_BLEND, false}, {GL_TEXTURE_2D, false}, {GL_CULL_FACE, true}, {GL_DEPTH_TEST, false}}));
    EXPECT_TRUE(noGlError());
}

TEST_F(TileTest, MaskThatFailedToLoadDrawsUntexturedWithFiniteCoordinates) {
    // Must come before resetAt, because texture coordinates are worked out at birth. The texture
    // name is left as it was, so the zero binding below depends on the sizes.
    field->discImage->width = 0;
    field->discImage->height = 0;
    resetAt(2.0f);
    for (int i = 0; i < tileCount; ++i) {
        ASSERT_TRUE(std::isfinite(tile(i).texS) && std::isfinite(tile(i).texW) &&
                    std::isfinite(tile(i).texH))
            << "tile " << i;
    }
    field->beginDraw(false);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    field->drawTiles();
    field->endDraw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TileTest, FieldShowsBrightDiscsInTheLowerRightOfTheView) {
    // Small, bright, flat tiles, so where they land is predictable.
    field->sizeSpread = 0.25f;
    // Read at birth, so these too must be set before resetAt.
    field->valBase = 1.0f;
    field->valSpread = 0.0f;
    field->depthSpread = 0.0f;
    resetAt(0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 5.5, 0, 0, 0, 0, 1, 0);
    field->beginDraw(false);
    field->drawTiles();
    field->endDraw();
    const auto pixels = gl.readPixels();
    int lit = 0;
    int litElsewhere = 0;
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const unsigned char* p = &pixels[(row * 64 + column) * 3];
            if (p[0] + p[1] + p[2] <= 30) continue;
            // The view's centre is near column 32 and row 32; the limits leave 14 columns and
            // about 10 rows for tiles that reach past the field's left and top edges.
            ++lit;
            // Rows count from the bottom; the field spans x 0..4, y -3.7..0.
            if (column < 18 || row > 42) ++litElsewhere;
        }
    }
    EXPECT_GT(lit, 60);
    EXPECT_EQ(litElsewhere, 0);
}
