// The page's pixel ratio from its frame times: its steps and floor, what a
// window of frames decides, and a simulated page (a display's animation
// frames, the page's schedule at the scene's pace, frames whose time grows
// with their pixels) that settles at the most pixels it can hold and stays
// there.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/web/drawing_ratio.h"

namespace {

const double pace = 30;
const double interval = 1000 / pace;

// Feeds `count` frames, one every `everyMs`, from `startMs`; the number of
// step changes they made.
int feed(DrawingRatio& ratio, double& startMs, int count, double everyMs, double device = 3) {
    int changes = 0;
    for (int i = 0; i < count; ++i, startMs += everyMs)
        changes += ratio.frameDrawn(startMs, pace, device) ? 1 : 0;
    return changes;
}

// A page as web_host.cpp runs it: animation frames at 60 a second, a frame
// drawn at the first one at or after its due time (4 ms of slack), due one
// interval after the last one's due time; a frame takes `cost` of the share
// drawn, and the next animation frame comes once it is done.
struct SimulatedPage {
    DrawingRatio ratio;
    double device = 3;
    std::function<double(double ratio)> cost;
    long vsyncs = 0;
    double nextDue = 0;
    int frames = 0;
    int changes = 0;
    // Milliseconds spent at each step.
    std::vector<double> timeAtStep = std::vector<double>(32, 0.0);

    static constexpr double vsync = 1000.0 / 60;
    double now() const { return vsyncs * vsync; }

    void runFor(double ms) {
        const double until = now() + ms;
        while (now() < until) {
            const double start = now();
            if (start + 4 < nextDue) {
                ++vsyncs;
                timeAtStep[ratio.step()] += vsync;
                continue;
            }
            nextDue = start > nextDue + interval ? start + interval : nextDue + interval;
            const int step = ratio.step();
            const long taken = std::max(
                1L, static_cast<long>(std::ceil(cost(ratio.ratioFor(device)) / vsync - 1e-9)));
            ++frames;
            changes += ratio.frameDrawn(start, pace, device) ? 1 : 0;
            vsyncs += taken;
            timeAtStep[step] += taken * vsync;
        }
    }

    // Frames drawn a second over the next `ms`.
    double rateOver(double ms) {
        const int before = frames;
        runFor(ms);
        return (frames - before) * 1000 / ms;
    }
};

// SwiftShader-like: a fixed part and a part that grows with the pixels; at
// a phone's device scale 3 a frame takes about 200 ms, at ratio 1 under
// the pace's 33 ms, at 1.26 over it.
double phoneCost(double ratio) { return 8 + 21 * ratio * ratio; }

}  // namespace

TEST(DrawingRatioTest, StepsAre71PercentOfThePixelsDownToTheFloor) {
    DrawingRatio ratio;
    EXPECT_EQ(ratio.step(), 0);
    EXPECT_DOUBLE_EQ(ratio.share(), 1);
    EXPECT_DOUBLE_EQ(ratio.ratioFor(3), 3);
    // 3 * 2^(-10/4) = 0.53; one step more would be 0.45.
    EXPECT_EQ(ratio.lowestStep(3), 10);
    // 1 * 2^(-4/4) = 0.5 exactly: the floor itself.
    EXPECT_EQ(ratio.lowestStep(1), 4);
    EXPECT_EQ(ratio.lowestStep(2), 8);
    // A device at or under the floor draws at its own ratio.
    EXPECT_EQ(ratio.lowestStep(0.5), 0);
    EXPECT_EQ(ratio.lowestStep(0.25), 0);
    EXPECT_EQ(ratio.lowestStep(std::nan("")), 0);
}

TEST(DrawingRatioTest, APageThatHoldsThePaceKeepsAllItsPixels) {
    DrawingRatio ratio;
    double start = 0;
    // Ten minutes of frames at the pace, each done within an animation frame.
    EXPECT_EQ(feed(ratio, start, 30 * 600, interval), 0);
    EXPECT_EQ(ratio.step(), 0);
    EXPECT_NEAR(ratio.lastRate(), pace, 0.01);
}

TEST(DrawingRatioTest, AFarTooSlowPageLowersFourStepsAfterOneWindow) {
    DrawingRatio ratio;
    double start = 0;
    // Five frames a second: two left out, then a window of a second (and
    // four frames at least) closes with the eighth frame.
    EXPECT_EQ(feed(ratio, start, 7, 200), 0);
    EXPECT_EQ(feed(ratio, start, 1, 200), 1);
    EXPECT_EQ(ratio.step(), 4);
    EXPECT_NEAR(ratio.lastRate(), 5, 0.01);
}

TEST(DrawingRatioTest, AMildlySlowPageLowersOneStepAfterTwoWindows) {
    DrawingRatio ratio;
    double start = 0;
    // 24 frames a second, 80% of the pace: nothing after one window, then
    // as many steps as take the pixels to 80% (one).
    const double every = 1000.0 / 24;
    EXPECT_EQ(feed(ratio, start, 40, every), 0);
    EXPECT_NEAR(ratio.lastRate(), 24, 0.5);
    EXPECT_EQ(feed(ratio, start, 24, every), 1);
    EXPECT_EQ(ratio.step(), 1);
}

TEST(DrawingRatioTest, APageJustShortOfThePaceLowersAfterEightWindows) {
    DrawingRatio ratio;
    double start = 0;
    // 27 frames a second, between 85% and 95% of the pace: nothing for
    // seven windows, one step down with the eighth.
    const double every = 1000.0 / 27;
    EXPECT_EQ(feed(ratio, start, 2 + 27 * 7 + 13, every), 0);
    EXPECT_EQ(feed(ratio, start, 27, every), 1);
    EXPECT_EQ(ratio.step(), 1);
}

TEST(DrawingRatioTest, ABreakLeavesOutTheWindowUnderWayAndTwoFrames) {
    DrawingRatio ratio;
    double start = 0;
    // Slow frames cut short by a break before their window closed, then two
    // slow ones (the frames of a resize) and frames at the pace: nothing is
    // lowered.
    feed(ratio, start, 2 + 4, 200);
    ratio.restart();
    EXPECT_EQ(feed(ratio, start, 2, 200), 0);
    EXPECT_EQ(feed(ratio, start, 30 * 20, interval), 0);
    EXPECT_EQ(ratio.step(), 0);
    EXPECT_NEAR(ratio.lastRate(), pace, 0.1);
}

TEST(DrawingRatioTest, ADeviceWithFewerPixelsPullsTheStepToItsFloor) {
    DrawingRatio ratio;
    double start = 0;
    feed(ratio, start, 16, 200);
    ASSERT_EQ(ratio.step(), 8);
    // The same page on a device of ratio 1: its floor is four steps down.
    EXPECT_TRUE(ratio.frameDrawn(start, pace, 1));
    EXPECT_EQ(ratio.step(), 4);
    EXPECT_DOUBLE_EQ(ratio.ratioFor(1), 0.5);
}

TEST(DrawingRatioTest, NeverBelowTheFloor) {
    DrawingRatio ratio;
    double start = 0;
    feed(ratio, start, 30 * 60, 500);
    EXPECT_EQ(ratio.step(), ratio.lowestStep(3));
    EXPECT_GE(ratio.ratioFor(3), drawingRatioFloor);
}

TEST(DrawingRatioTest, FramesAtThePaceRaiseTheRatioAgainStepByStep) {
    DrawingRatio ratio;
    double start = 0;
    feed(ratio, start, 8, 200);
    ASSERT_EQ(ratio.step(), 4);
    // Four windows at the pace (after the two frames left out), then a step
    // up: not after three and a half.
    EXPECT_EQ(feed(ratio, start, 2 + 30 * 3 + 15, interval), 0);
    EXPECT_EQ(feed(ratio, start, 30, interval), 1);
    EXPECT_EQ(ratio.step(), 3);
    // Each further step after four more windows (two of them its trial).
    EXPECT_EQ(feed(ratio, start, 3 * (2 + 30 * 4 + 2), interval), 3);
    EXPECT_EQ(ratio.step(), 0);
}

TEST(DrawingRatioTest, AStepUpThatCannotHoldThePaceIsTakenBackAndTriedLater) {
    DrawingRatio ratio;
    double start = 0;
    feed(ratio, start, 8, 200);
    ASSERT_EQ(ratio.step(), 4);
    // The pace at step 4, 25 frames a second at step 3: the step up is
    // taken back after its first window, then tried again after 8 windows,
    // 16, 32 ...
    std::vector<double> tries;
    for (int frame = 0; frame < 30 * 600; ++frame) {
        const int step = ratio.step();
        if (ratio.frameDrawn(start, pace, 3) && ratio.step() < step) tries.push_back(start);
        start += ratio.step() == 4 ? interval : 40;
    }
    EXPECT_EQ(ratio.step(), 4);
    ASSERT_GE(tries.size(), 5u);
    for (size_t i = 2; i < tries.size(); ++i)
        EXPECT_GT(tries[i] - tries[i - 1], 1.5 * (tries[i - 1] - tries[i - 2]));
}

TEST(DrawingRatioTest, ASimulatedPhoneSettlesWithinTwentySecondsAtTheMostPixelsItHolds) {
    SimulatedPage page;
    page.cost = phoneCost;
    page.runFor(20000);
    // 1.06 pixels per CSS pixel (step 6, 31.6 ms a frame) holds the pace;
    // 1.26 (step 5, 41.3 ms) does not.
    EXPECT_EQ(page.ratio.step(), 6);
    EXPECT_NEAR(page.rateOver(4000), pace, 1);
}

TEST(DrawingRatioTest, ASimulatedPhoneTriesTheStepAboveLessAndLessOften) {
    SimulatedPage page;
    page.cost = phoneCost;
    page.runFor(20000);
    ASSERT_EQ(page.ratio.step(), 6);
    const int changesBefore = page.changes;
    const double above = page.timeAtStep[5];
    // An hour: the step above is tried after 4, 8, ... 256 windows of the
    // pace held, each try taken back after its first window.
    page.runFor(3600 * 1000.0);
    const int tries = (page.changes - changesBefore) / 2;
    EXPECT_LE(tries, 20);
    EXPECT_GE(tries, 6);
    EXPECT_EQ(page.ratio.step(), 6);
    // Almost all of the hour at the pace: under 1% of it on the tries.
    EXPECT_LT(page.timeAtStep[5] - above, 0.01 * 3600 * 1000.0);
    EXPECT_NEAR(page.rateOver(10000), pace, 1);
}

TEST(DrawingRatioTest, ASimulatedPageThatGetsFasterTakesItsPixelsBack) {
    SimulatedPage page;
    page.cost = phoneCost;
    page.runFor(60000);
    ASSERT_EQ(page.ratio.step(), 6);
    // The glow turned off: every frame costs a third.
    page.cost = [](double ratio) { return phoneCost(ratio) / 3; };
    page.runFor(120000);
    // 1.78 pixels per CSS pixel (step 3, 24.9 ms a frame) holds the pace
    // now; 2.12 (step 2, 34.2 ms) does not.
    EXPECT_EQ(page.ratio.step(), 3);
    EXPECT_NEAR(page.rateOver(4000), pace, 1);
}
