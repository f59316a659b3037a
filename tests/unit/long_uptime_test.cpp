// The scene after a long time running: at 4.5 hours (where a float second
// count stops resolving single milliseconds), 35 days (a 3 GHz counter's
// product horizon), a year, and a century. Time keeps moving forward, every
// number stays finite, and the pattern keeps changing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "pattern/noise.h"
#include "pattern/tile_field.h"
#include "support/scene_fixture.h"

namespace {

struct Uptime {
    const char* name;
    double seconds;
};

const Uptime uptimes[] = {
    {"4.5 hours", 16384.0},
    {"35 days", 35 * 86400.0},
    {"one year", 365.25 * 86400.0},
    {"a century", 100 * 365.25 * 86400.0},
};

bool fieldIsFinite(const TileField& field) {
    const float parameters[] = {field.sizeSpread, field.spinSpread, field.hueBase,
                                field.hueSpread,  field.satBase,    field.satSpread,
                                field.valBase,    field.valSpread,  field.depthSpread};
    for (float value : parameters)
        if (!std::isfinite(value)) return false;
    for (int i = 0; i < tileCount; ++i) {
        const Tile& tile = field.tiles[i];
        const float numbers[] = {tile.position.x,   tile.position.y,   tile.position.z,
                                 tile.phase,        tile.birthTime,    tile.scale,
                                 tile.turn,         tile.baseColour.r, tile.baseColour.g,
                                 tile.baseColour.b, tile.baseColour.a};
        for (float value : numbers)
            if (!std::isfinite(value)) return false;
        if (tile.phase < 0.0f || tile.phase > 1.0f) return false;
    }
    return true;
}

class LongUptime : public testing::TestWithParam<Uptime> {};

}  // namespace

TEST_P(LongUptime, TimeMovesForwardNumbersStayFiniteAndThePatternChanges) {
    const Uptime& uptime = GetParam();
    SceneFixture fixture(64, 48);
    ASSERT_TRUE(fixture.scene);
    Kaleidoscope& scene = *fixture.scene;

    // Frames a thirtieth of a second apart over a span that covers several
    // steps of the float second count (256 s a step after a century).
    const float step = std::nextafter(static_cast<float>(uptime.seconds), 1e30f) -
                       static_cast<float>(uptime.seconds);
    const double span = std::max(30.0, 8.0 * step);
    const int frames = 90;
    fixture.renderAt(uptime.seconds);
    const std::vector<unsigned char> first = fixture.gl.readPixels();
    const float firstTime = scene.timeSeconds;
    std::vector<float> firstBirths;
    for (int i = 0; i < tileCount; ++i) firstBirths.push_back(scene.tileField->tiles[i].birthTime);

    float previous = firstTime;
    for (int frame = 1; frame <= frames; ++frame) {
        fixture.renderAt(uptime.seconds + span * frame / frames);
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_GE(scene.timeSeconds, previous);
        previous = scene.timeSeconds;
        ASSERT_TRUE(std::isfinite(scene.fps));
        ASSERT_GE(scene.frameDelayMs, 1);
        ASSERT_LE(scene.frameDelayMs, 1000);
        ASSERT_TRUE(fieldIsFinite(*scene.tileField));
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_GE(scene.timeSeconds - firstTime, span * 0.8) << "time stood still";
    int reborn = 0;
    for (int i = 0; i < tileCount; ++i)
        if (scene.tileField->tiles[i].birthTime != firstBirths[i]) ++reborn;
    EXPECT_GT(reborn, tileCount / 2) << "tiles are no longer born again";
    EXPECT_NE(fixture.gl.readPixels(), first) << "the pattern stood still";
}

INSTANTIATE_TEST_SUITE_P(Uptimes, LongUptime, testing::ValuesIn(uptimes),
                         [](const testing::TestParamInfo<Uptime>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Past 2^31 on any axis the lattice cell no longer fits an int; the noise
// there is that of the same cell nearer 0, which it repeats every 256.
TEST(LongUptimeNoise, CoordinatesBeyondIntRangeGiveTheNoiseOfTheirCell) {
    const float huge[] = {3.2e9f, -3.2e9f, 1e20f, 16777216.0f * 300.0f};
    for (float z : huge) {
        SCOPED_TRACE(z);
        const float noise = gradientNoise3(0.3f, 0.7f, z);
        EXPECT_TRUE(std::isfinite(noise));
        EXPECT_EQ(noise, gradientNoise3(0.3f, 0.7f, std::fmod(z, 16777216.0f)));
        EXPECT_EQ(gradientNoise3(z, 0.25f, 0.5f),
                  gradientNoise3(std::fmod(z, 256.0f), 0.25f, 0.5f));
    }
}
