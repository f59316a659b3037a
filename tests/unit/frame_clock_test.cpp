#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/frame_clock.h"
#include "support/scene_fixture.h"

namespace {

struct ElapsedCase {
    int64_t start;
    int64_t now;
    int64_t frequency;
    int64_t milliseconds;
};

const int64_t int64Max = INT64_MAX;

SceneOptions readingClock(ManualClock& clock) {
    SceneOptions options;
    options.time = clock.source();
    return options;
}

}  // namespace

TEST(ElapsedMilliseconds, TruncatesWithoutOverflowOrDivisionByZero) {
    const ElapsedCase cases[] = {
        {0, 1500, 1000, 1500},
        {100, 100, 1000, 0},
        {0, 1999999, 1000000, 1999},  // truncated toward zero
        {0, 0, 0, 0},                 // no counter at all
        {0, 12345, 0, 0},
        {0, 12345, -5, 0},
        {5000, 4000, 1000, 0},                      // a counter that ran backwards
        {int64Max - 10, INT64_MIN + 10, 1000, 21},  // a counter that wrapped
        // 40 days on a 3 GHz counter: the plain product (ticks * 1000)
        // would overflow 64 bits.
        {0, 40LL * 86400 * 3000000000LL, 3000000000LL, 40LL * 86400 * 1000},
        {7, 7 + 1000LL * 86400 * 10000000LL, 10000000LL, 1000LL * 86400 * 1000},
    };
    for (const ElapsedCase& c : cases) {
        EXPECT_EQ(elapsedMilliseconds(c.start, c.now, c.frequency), c.milliseconds)
            << c.start << " -> " << c.now << " at " << c.frequency;
    }
}

class FrameClockTest : public ::testing::Test {
protected:
    SceneFixture fixture{32, 32};
    Kaleidoscope& scene() { return *fixture.scene; }
    void tickAt(double seconds) {
        fixture.clock.setSeconds(seconds);
        scene().tickClock();
    }
};

TEST_F(FrameClockTest, FirstSceneStartsTheClockAtFiftyFramesPerSecond) {
    ASSERT_TRUE(fixture.gl.ok());
    EXPECT_TRUE(clockStarted);
    EXPECT_EQ(counterFrequency, 1000);
    EXPECT_EQ(counterStart, 0);
    EXPECT_FLOAT_EQ(scene().fps, 50);
    EXPECT_EQ(scene().frameDelayMs, 41);
    EXPECT_EQ(scene().targetFps, 30);
}

TEST_F(FrameClockTest, TicksWithinASecondOnlyCountFrames) {
    ASSERT_TRUE(fixture.gl.ok());
    for (int i = 1; i <= 9; ++i) tickAt(i * 0.1);
    EXPECT_EQ(scene().frameCount, 9);
    EXPECT_FLOAT_EQ(scene().fps, 50);
    EXPECT_EQ(scene().frameDelayMs, 41);
    EXPECT_FLOAT_EQ(scene().timeSeconds, 0.9f);
}

TEST_F(FrameClockTest, MeasurementAdjustsByThePreviousRateOneBehind) {
    ASSERT_TRUE(fixture.gl.ok());
    for (int i = 1; i <= 9; ++i) tickAt(i * 0.1);
    tickAt(1.0);  // measures 9 frames; adjusts by the starting rate of 50
    EXPECT_NEAR(scene().fps, 9, 1e-3);
    EXPECT_EQ(scene().frameCount, 0);
    EXPECT_FLOAT_EQ(scene().lastFpsTime, 1.0f);
    EXPECT_EQ(scene().frameDelayMs, 47);

    for (int i = 1; i <= 29; ++i) tickAt(1.0 + i / 30.0);
    tickAt(2.0);  // measures 29 frames but adjusts by the 9 measured before
    EXPECT_NEAR(scene().fps, 29, 1e-3);
    EXPECT_EQ(scene().frameDelayMs, 47 + (33 - 111) / 2);
}

TEST_F(FrameClockTest, DelayChangeFollowsThePreviousRateAndStaysInRange) {
    ASSERT_TRUE(fixture.gl.ok());
    struct Case {
        float previousFps;
        int delayBefore;
        int delayAfter;
    };
    const Case cases[] = {
        {50, 41, 47},    {30, 41, 41}, {29, 41, 41},   {31, 41, 41}, {22, 41, 35},
        {22.7f, 41, 35}, {0, 41, 41},  {0.9f, 41, 41}, {1, 41, 1},   {10000, 999, 1000},
    };
    double seconds = 0;
    for (const Case& c : cases) {
        seconds += 1.5;
        scene().fps = c.previousFps;
        scene().frameDelayMs = c.delayBefore;
        tickAt(seconds);
        EXPECT_EQ(scene().frameDelayMs, c.delayAfter) << "previous rate " << c.previousFps;
    }
}

TEST_F(FrameClockTest, LaterSceneSharesTheClockAndMeasuresAtOnce) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.clock.setSeconds(5.0);
    Kaleidoscope later(32, 32, readingClock(fixture.clock));
    EXPECT_FLOAT_EQ(later.fps, 10);
    EXPECT_FLOAT_EQ(later.timeSeconds, 0);
    EXPECT_EQ(counterStart, 0);

    later.tickClock();  // first tick: 5 s since the clock started, no frames counted
    EXPECT_FLOAT_EQ(later.timeSeconds, 5.0f);
    EXPECT_FLOAT_EQ(later.fps, 0);
    EXPECT_EQ(later.frameDelayMs, 8);

    // 25 frames, measured 1.2 s after the last measurement: 20.8 per second.
    for (int i = 1; i <= 25; ++i) {
        fixture.clock.setSeconds(5.0 + i * 0.035);
        later.tickClock();
    }
    fixture.clock.setSeconds(6.2);
    later.tickClock();  // previous rate 0: the delay stays
    EXPECT_EQ(later.frameDelayMs, 8);
    EXPECT_NEAR(later.fps, 25 / 1.2, 1e-3);

    later.frameDelayMs = 100;
    fixture.clock.setSeconds(7.3);
    later.tickClock();  // from the third measurement on, as in the first scene
    EXPECT_EQ(later.frameDelayMs, 100 + (33 - 1000 / 20) / 2);
}

TEST_F(FrameClockTest, StandingCounterKeepsTimeAtZeroWithoutDividingByZero) {
    ASSERT_TRUE(fixture.gl.ok());
    resetFrameClock();
    fixture.clock.frequency = 0;
    Kaleidoscope frozen(32, 32, readingClock(fixture.clock));
    fixture.clock.setSeconds(100);
    for (int i = 0; i < 5; ++i) frozen.tickClock();
    EXPECT_FLOAT_EQ(frozen.timeSeconds, 0);
    EXPECT_EQ(frozen.frameCount, 5);
}

// A 3 GHz counter that started one second before it wraps past its top, read
// on across the wrap and on past the horizon where ticks times 1000 no
// longer fits 64 bits (about 35.6 days): time only ever moves forward, by
// whole milliseconds, and every measurement stays finite and in range.
TEST(FrameClockUptime, TicksAcrossTheCounterWrapAndTheProductHorizon) {
    const int64_t frequency = 3000000000LL;
    ManualClock clock(7, frequency);
    HeadlessGl gl(16, 16);
    ASSERT_TRUE(gl.ok());
    const int64_t start = int64Max - frequency;  // one second before the wrap
    clock.counter = start;
    Kaleidoscope scene(16, 16, readingClock(clock));
    ASSERT_EQ(counterStart, start);

    const double horizon = 9223372036854775807.0 / (1000.0 * frequency);  // seconds
    const double readings[] = {0.5,  0.999,       1.0,         1.001,        2.5,
                               3600, horizon - 1, horizon + 1, 40 * 86400.0, 97 * 365.25 * 86400.0};
    float previous = -1;
    for (double seconds : readings) {
        SCOPED_TRACE(seconds);
        // Unsigned arithmetic: the counter wraps like the hardware's.
        clock.counter =
            static_cast<int64_t>(static_cast<uint64_t>(start) +
                                 static_cast<uint64_t>(std::llround(seconds * frequency)));
        scene.tickClock();
        EXPECT_GT(scene.timeSeconds, previous);
        EXPECT_NEAR(scene.timeSeconds, seconds, seconds * 1e-6 + 0.001);
        EXPECT_TRUE(std::isfinite(scene.fps));
        EXPECT_GE(scene.frameDelayMs, 1);
        EXPECT_LE(scene.frameDelayMs, 1000);
        previous = scene.timeSeconds;
    }
}
