/*
 * Renders a run's frames on one path, times them, and measures how far two renderings differ.
 * renderFrames drives a fresh scene with a manual clock and passes pixels to the sink;
 * FrameDifference accumulates the differences between pairs of such frames, and
 * writeDifferenceImage saves them per pixel. For that image, keepPixels must come before the first
 * add, with the size of the frames.
 */
#include "bench_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "render/glow.h"
#include "render/kaleidoscope.h"
#include "render/opengl.h"
#include "support/manual_clock.h"
#include "support/scene_fixture.h"

namespace {

const int64_t benchSeedSeconds = 7;
const double secondsPerFrame = 1.0 / 30.0;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

Frame readFrame(int width, int height) {
    Frame pixels(static_cast<size_t>(width) * height * 3);
    // Rows are packed without padding to match the buffer. With GL's default alignment of 4, a row
    // 1023 pixels wide would take 3072 bytes instead of 3069 and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace

PathCost renderFrames(const BenchOptions& options, FramePath path, const FrameSink& sink) {
    // Declared before the scene, so it is destroyed after the scene that takes its time from it.
    ManualClock clock(benchSeedSeconds);
    SceneOptions sceneOptions;
    sceneOptions.path = path;
    sceneOptions.countWork = true;
    sceneOptions.time = clock.source();
    if (options.glowSum != BenchOptions::GlowSum::automatic) {
        sceneOptions.glowMethod = options.glowSum == BenchOptions::GlowSum::on
                                      ? FastGlowMethod::summedImage
                                      : FastGlowMethod::litRuns;
    }
    PathCost cost;
    Kaleidoscope scene(options.width, options.height, sceneOptions);
    setView(scene, options.reflections, options.mirrors, options.glow);
    for (int frame = 0; frame < options.frames; ++frame) {
        clock.setSeconds((frame + 1) * secondsPerFrame);
        // Reset for each frame, so that the value read after rendering is this frame's work and
        // not a running sum.
        scene.work.seconds = 0;
        const auto start = std::chrono::steady_clock::now();
        scene.render(renderMirroredFlag);
        // Waits for the GL commands to complete; without it the time would cover little more than
        // queuing them.
        glFinish();
        cost.milliseconds.push_back(millisecondsSince(start));
        cost.cpuMilliseconds.push_back(scene.work.seconds * 1000.0);
        // Read back after both times are stored, so the copy and the sink's work stay out of the
        // cost.
        if (sink) sink(frame, readFrame(options.width, options.height));
    }
    cost.glowLayers = scene.glowMethod == FastGlowMethod::summedImage ? "summed" : "runs";
    // Takes precedence over the method named above, whichever it was.
    if (!captureFillsGlowTexture(options.width, options.height)) cost.glowLayers = "whole";
    cost.glowCheck = scene.glowSumCheck;
    // Only a fast run with the glow on and the sum forced prints the warning; otherwise the result
    // is just returned in glowCheck.
    if (path == FramePath::fast && options.glow && options.glowSum == BenchOptions::GlowSum::on &&
        cost.glowCheck.probed && !cost.glowCheck.agrees) {
        std::fprintf(stderr,
                     "glimmora-bench: warning: --glow-sum on, but this driver draws the glow "
                     "layers up to %d levels away from the program's sum (the check allows 1); "
                     "the fast frames use the sum all the same\n",
                     cost.glowCheck.largestDifference);
    }
    return cost;
}

void FrameDifference::keepPixels(int width, int height) {
    largestAtPixel.assign(static_cast<size_t>(width) * height, 0);
}

void FrameDifference::add(const Frame& a, const Frame& b) {
    const size_t count = std::min(a.size(), b.size());
    // True when there is one kept value for every three channels compared. Without keepPixels, or
    // with frames of another size, only the totals are updated.
    const bool perPixel = largestAtPixel.size() * 3 == count;
    for (size_t i = 0; i < count; ++i) {
        const int difference = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        largest = std::max(largest, difference);
        total += difference;
        if (perPixel) {
            // Channels 3, 4 and 5 all fall to pixel 1, which keeps the largest of their
            // differences. These are at most 255, so the byte holds them.
            unsigned char& atPixel = largestAtPixel[i / 3];
            atPixel = static_cast<unsigned char>(std::max<int>(atPixel, difference));
        }
    }
    channels += static_cast<long long>(count);
}

bool writeDifferenceImage(const char* path, const FrameDifference& difference, int width,
                          int height) {
    if (difference.largestAtPixel.size() != static_cast<size_t>(width) * height) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::fprintf(file, "P5\n%d %d\n255\n", width, height);
    bool written = true;
    // The kept rows start at the bottom and a PGM starts at the top, so the last row goes out
    // first.
    for (int row = height - 1; row >= 0 && written; --row) {
        const unsigned char* line =
            difference.largestAtPixel.data() + static_cast<size_t>(row) * width;
        written = std::fwrite(line, 1, width, file) == static_cast<size_t>(width);
    }
    // fclose comes first in the test so that the file is closed even after a failed write. Its
    // result counts too, as buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}

// Sorts its own copy, leaving the caller's frame order alone. 1, 2, 3, 4 give 2.5, and no values
// give 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
