/*
 * Checks how a TileField picks its nine drifting parameters from the seeded random stream, eases
 * them toward new targets and keeps them in range. startTransition fixes start values, deltas and
 * a length in steps; advanceTransition then moves one step along the curve, or starts another
 * transition once the length is used up. To predict random results, tests seed the generator again
 * with the same number and repeat the draws in order. Fields built here have no tiles, so the
 * setup test looks at the scene's own field.
 */
#include "pattern/tile_field.h"

#include <gtest/gtest.h>

#include <memory>

#include "pattern/random.h"
#include "render/kaleidoscope.h"
#include "support/headless_gl.h"

namespace {

struct Range {
    float low;
    float high;
};

// The nine parameters in the order of startValues and deltas, with the range
// each must stay in.
const Range parameterRanges[driftParameterCount] = {
    {0.25f, 0.75f}, {0.0f, 3200.0f}, {0.0f, 1.0f}, {0.0f, 1.0f},  {0.0f, 1.0f},
    {0.0f, 1.0f},   {0.5f, 1.0f},    {0.0f, 0.5f}, {0.0f, 0.75f},
};

// Gives the fields the same numbering as startValues and deltas, so loops can compare them by
// index; k must lie in 0 to driftParameterCount - 1.
float parameter(const TileField& field, int k) {
    const float values[driftParameterCount] = {
        field.sizeSpread, field.spinSpread, field.hueBase,   field.hueSpread,  field.satBase,
        field.satSpread,  field.valBase,    field.valSpread, field.depthSpread};
    return values[k];
}

void expectInRange(const TileField& field, const char* when) {
    for (int k = 0; k < driftParameterCount; ++k) {
        const Range& range = parameterRanges[k];
        // The slack scales with the upper end, because float rounding grows with the value: 0.0032
        // for the spin limit of 3200, but 0.00000075 for 0.75.
        const float slack = range.high * 1e-6f;
        ASSERT_GE(parameter(field, k), range.low - slack) << "parameter " << k << " " << when;
        ASSERT_LE(parameter(field, k), range.high + slack) << "parameter " << k << " " << when;
    }
}

// A field of our own beside the scene's, with the scene as its owner.
class TileFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        scene = std::make_unique<Kaleidoscope>(64, 64);
    }

    std::unique_ptr<TileField> makeField(unsigned int seed) {
        seedRandom(seed);
        return std::make_unique<TileField>(scene.get());
    }

    // Declared before the scene, so the GL context exists first and is destroyed last.
    HeadlessGl gl{64, 64};
    std::unique_ptr<Kaleidoscope> scene;
};

}  // namespace

TEST_F(TileFieldTest, ConstructionDrawsTheParametersInOrder) {
    for (unsigned int seed : {3u, 90u, 255u}) {
        auto field = makeField(seed);
        EXPECT_EQ(currentTileField, field.get());
        EXPECT_EQ(field->owner, scene.get());
        EXPECT_EQ(field->tiles, nullptr);
        EXPECT_EQ(field->transitionStep, 0);
        EXPECT_EQ(field->transitionLength, 0);
        EXPECT_EQ(field->discCount, 8);
        expectInRange(*field, "after construction");

        // The same seed gives the same nine draws again, which the formulas below turn into the
        // expected values.
        seedRandom(seed);
        float u[driftParameterCount];
        for (float& draw : u) draw = randUnit();
        EXPECT_FLOAT_EQ(field->sizeSpread, 0.5f * u[0] + 0.25f);
        EXPECT_FLOAT_EQ(field->spinSpread, 3200.0f * u[1]);
        EXPECT_FLOAT_EQ(field->hueBase, u[2]);
        EXPECT_FLOAT_EQ(field->hueSpread, u[3]);
        EXPECT_FLOAT_EQ(field->satBase, u[4]);
        EXPECT_FLOAT_EQ(field->satSpread, u[5]);
        // Draw order and index order part here: the seventh draw goes to depthSpread, which has
        // index 8, and valBase and valSpread take the last two.
        EXPECT_FLOAT_EQ(field->depthSpread, 0.75f * u[6]);
        EXPECT_FLOAT_EQ(field->valBase, (u[7] + 1.0f) * 0.5f);
        EXPECT_FLOAT_EQ(field->valSpread, 0.5f * u[8]);
    }
}

TEST_F(TileFieldTest, DestructionForgetsTheCurrentFieldOnlyWhenItIsThisOne) {
    auto older = makeField(1);
    auto newer = makeField(2);
    // The newer field took over currentTileField when it was built, so the older one's destructor
    // must leave the pointer alone.
    older.reset();
    EXPECT_EQ(currentTileField, newer.get());
    newer.reset();
    EXPECT_EQ(currentTileField, nullptr);
}

TEST_F(TileFieldTest, SetupPlacesTheTilesAndLoadsBothMasks) {
    TileField* field = scene->tileField;
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->tiles, nullptr);
    ASSERT_NE(field->discImage, nullptr);
    EXPECT_EQ(field->logoImage, field->discImage + 1);
    EXPECT_EQ(field->discImage->width, 512);
    EXPECT_EQ(field->discImage->height, 64);
    EXPECT_NE(field->discImage->textureName, 0u);
    EXPECT_EQ(field->logoImage->width, 512);
    EXPECT_EQ(field->logoImage->height, 32);
    EXPECT_NE(field->logoImage->textureName, 0u);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
}

TEST_F(TileFieldTest, FirstStepStartsATransitionAndLeavesEveryValue) {
    for (unsigned int seed : {0u, 17u, 128u, 201u}) {
        auto field = makeField(seed);
        float before[driftParameterCount];
        for (int k = 0; k < driftParameterCount; ++k) before[k] = parameter(*field, k);
        // A new field is at step 0 of length 0, so the first call has nothing to run and only
        // starts a transition. The bounds 11 and 236 are the step counts for 1 and 21 seconds.
        field->advanceTransition();
        EXPECT_GE(field->transitionLength, 11);
        EXPECT_LE(field->transitionLength, 236);
        EXPECT_EQ(field->transitionStep, 0);
        for (int k = 0; k < driftParameterCount; ++k) {
            EXPECT_EQ(parameter(*field, k), before[k]) << "parameter " << k;
            EXPECT_EQ(field->startValues[k], before[k]) << "parameter " << k;
        }
    }
}

TEST_F(TileFieldTest, StepsFollowTheSmoothstepEasing) {
    auto field = makeField(5);
    field->transitionLength = 5;
    field->transitionStep = 0;
    for (int k = 0; k < driftParameterCount; ++k) {
        field->startValues[k] = parameter(*field, k);
        field->deltas[k] = 0.0f;
    }
    field->startValues[2] = 0.2f;
    field->deltas[2] = 0.5f;
    // The curve is t * t * (3 - 2 * t) with t = step / 5. Step 1 gives 0.04 * 2.6 = 0.104, so the
    // hue is 0.2 + 0.5 * 0.104 = 0.252; step 5 gives 1 and lands on 0.7.
    const float expected[] = {0.252f, 0.376f, 0.524f, 0.648f, 0.7f};
    for (float hue : expected) {
        field->advanceTransition();
        EXPECT_NEAR(field->hueBase, hue, 1e-6f) << "at step " << field->transitionStep;
    }
    EXPECT_EQ(field->transitionStep, 5);
}

TEST_F(TileFieldTest, LengthInStepsFollowsTheDuration) {
    auto field = makeField(9);
    // Steps are seconds times 11.25, the 225 tile births of a 20-second life, rounded down: 0.5 s
    // gives 5.6 and so 5, 21 s gives 236.25 and so 236.
    const struct {
        float seconds;
        int steps;
    } cases[] = {{0.5f, 5}, {1.0f, 11}, {20.0f, 225}, {21.0f, 236}};
    for (const auto& c : cases) {
        field->startTransition(c.seconds);
        EXPECT_EQ(field->transitionLength, c.steps) << c.seconds << " s";
        EXPECT_EQ(field->transitionStep, 0);
    }
}

TEST_F(TileFieldTest, ShortTransitionEndsAfterFiveStepsAndTheSixthStartsAnother) {
    auto field = makeField(12);
    field->startTransition(0.5f);
    for (int step = 1; step <= 5; ++step) {
        field->advanceTransition();
        EXPECT_EQ(field->transitionStep, step);
        EXPECT_EQ(field->transitionLength, 5);
    }
    // At its last step every parameter stands on its target.
    for (int k = 0; k < driftParameterCount; ++k) {
        EXPECT_FLOAT_EQ(parameter(*field, k), field->startValues[k] + field->deltas[k]);
    }
    // The step count has reached the length, so this call starts a transition of random length and
    // goes back to step 0.
    field->advanceTransition();
    EXPECT_EQ(field->transitionStep, 0);
    EXPECT_GE(field->transitionLength, 11);
    EXPECT_LE(field->transitionLength, 236);
}

TEST_F(TileFieldTest, ParametersWhoseCoinIsHighHoldStill) {
    auto field = makeField(40);
    for (unsigned int seed = 0; seed < 40; ++seed) {
        seedRandom(seed);
        field->startTransition(1.0f);
        // Replay the draws: a coin for each parameter, a target draw only
        // for a coin below one half.
        seedRandom(seed);
        bool holds[driftParameterCount];
        for (int k = 0; k < driftParameterCount; ++k) {
            holds[k] = randUnit() >= 0.5f;
            // The target draw is thrown away, but it must be taken, or the later coins would be
            // read from the wrong place in the stream.
            if (!holds[k]) randUnit();
            EXPECT_EQ(field->deltas[k] == 0.0f, holds[k]) << "seed " << seed << " parameter " << k;
        }
        for (int step = 0; step < field->transitionLength; ++step) {
            field->advanceTransition();
            for (int k = 0; k < driftParameterCount; ++k) {
                if (holds[k]) {
                    ASSERT_EQ(parameter(*field, k), field->startValues[k]);
                }
            }
        }
    }
}

// A parameter that moves gets its target in the half it is not in. The midpoint counts as the
// upper half for size, so 0.5 goes down, but as the lower half for spin, so 1600 goes up.
TEST_F(TileFieldTest, SizeAndSpinCrossToTheOtherHalfOfTheirRange) {
    const struct {
        float TileField::*value;
        int index;
        float current;
        Range target;
    } cases[] = {
        {&TileField::sizeSpread, 0, 0.49f, {0.5f, 0.75f}},
        {&TileField::sizeSpread, 0, 0.5f, {0.25f, 0.5f}},
        {&TileField::spinSpread, 1, 1600.0f, {1600.0f, 3200.0f}},
        {&TileField::spinSpread, 1, 1600.5f, {0.0f, 1600.0f}},
    };
    auto field = makeField(77);
    for (const auto& c : cases) {
        int moved = 0;
        for (unsigned int seed = 0; seed < 64; ++seed) {
            field.get()->*c.value = c.current;
            seedRandom(seed);
            field->startTransition(1.0f);
            if (field->deltas[c.index] == 0.0f) continue;
            ++moved;
            const float target = field->startValues[c.index] + field->deltas[c.index];
            const float slack = c.target.high * 1e-6f;
            EXPECT_GE(target, c.target.low - slack) << "from " << c.current << " seed " << seed;
            EXPECT_LE(target, c.target.high + slack) << "from " << c.current << " seed " << seed;
        }
        // Without this the test would pass even if the parameter held still for all 64 seeds.
        EXPECT_GT(moved, 0) << "from " << c.current;
    }
}

TEST_F(TileFieldTest, NoParameterLeavesItsRangeOverALongRun) {
    for (unsigned int seed : {1u, 64u, 133u, 250u}) {
        auto field = makeField(seed);
        for (int step = 0; step < 20000; ++step) {
            field->advanceTransition();
            expectInRange(*field, "during the run");
            // Cuts in on whatever transition is running, so new start values can also be taken
            // from the middle of a curve.
            if (step % 3000 == 2999) {
                field->startTransition(0.5f);
            }
        }
    }
}

TEST_F(TileFieldTest, WithoutTilesUpdateAndDrawingDoNothing) {
    auto field = makeField(8);
    ASSERT_EQ(field->tiles, nullptr);
    field->resetTiles();
    field->update();
    field->beginDraw(false);
    field->drawTiles();
    field->endDraw();
    // A step is taken when a tile is reborn, so with no tiles the count stays at 0.
    EXPECT_EQ(field->transitionStep, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
