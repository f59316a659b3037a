// glimmora-bench: what a frame costs on the literal and on the fast path, and
// how far apart their pictures are. See docs/performance.md.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_options.h"
#include "bench_run.h"
#include "support/headless_gl.h"
#include "freed_memory.h"

namespace {

// Builds one output line from up to three printf calls, so the newline comes only at the end. The
// medians keep a few slow frames from skewing the cost, and the first frame's time stands apart as
// first_ms; reading it needs at least one measured frame.
void printCost(const char* pathName, const BenchOptions& options, const PathCost& cost) {
    std::printf(
        "path=%s size=%dx%d reflections=%g glow=%s mirrors=%s frames=%d ms_per_frame=%.2f "
        "cpu_ms_per_frame=%.3f first_ms=%.1f",
        pathName, options.width, options.height, options.reflections, options.glow ? "on" : "off",
        options.mirrors ? "on" : "off", options.frames, median(cost.milliseconds),
        median(cost.cpuMilliseconds), cost.milliseconds.front());
    // How the fast path added the glow, where it drew one.
    const bool fast = std::string(pathName) == "fast";
    if (fast && options.glow) std::printf(" glow_layers=%s", cost.glowLayers);
    // What the check of the sum found, where the sum was wanted and the
    // window holds the probe.
    if (fast && options.glow && cost.glowCheck.probed) {
        std::printf(" glow_sum_check=%s probe_max=%d probe_ms=%.1f",
                    cost.glowCheck.agrees ? "agrees" : "refuses", cost.glowCheck.largestDifference,
                    cost.glowCheck.milliseconds);
    }
    std::printf("\n");
    // Flushed so that a finished path's line shows while the next path is still rendering, even
    // when the output goes to a pipe or a file.
    std::fflush(stdout);
}

// The fast path's frames once more without the glow, and what the glow
// costs: the ratio of the medians.
void compareWithoutGlow(const BenchOptions& options, const PathCost& withGlow) {
    // A copy, so the caller's options keep their glow setting.
    BenchOptions withoutGlow = options;
    withoutGlow.glow = false;
    const PathCost cost = renderFrames(withoutGlow, FramePath::fast, nullptr);
    printCost("fast", withoutGlow, cost);
    // Medians of 12 ms with the glow and 8 ms without it print 1.50.
    std::printf("ratio glow_on/glow_off=%.2f\n",
                median(withGlow.milliseconds) / median(cost.milliseconds));
}

// The literal path runs first because its frames are the reference for the fast ones. All of them
// are held at once, so memory grows with the frame count times the picture size.
int runBoth(const BenchOptions& options) {
    std::vector<Frame> reference(options.frames);
    const PathCost literal =
        renderFrames(options, FramePath::literal,
                     [&reference](int frame, const Frame& pixels) { reference[frame] = pixels; });
    printCost("literal", options, literal);

    FrameDifference difference;
    // Set up before the first add, and only when a difference image was asked for.
    if (!options.diffImagePath.empty()) difference.keepPixels(options.width, options.height);
    const PathCost fast =
        renderFrames(options, FramePath::fast, [&](int frame, const Frame& pixels) {
            difference.add(reference[frame], pixels);
            // The temporary takes over the reference frame and releases it at the end of the
            // statement, so the held frames dwindle as the fast run proceeds. Each reference can
            // be compared only once.
            Frame().swap(reference[frame]);
        });
    printCost("fast", options, fast);

    // Above 1 the fast path is the quicker one: 30 ms against 10 ms prints 3.00.
    std::printf("ratio literal/fast=%.2f\n",
                median(literal.milliseconds) / median(fast.milliseconds));
    std::printf("diff max=%d mean=%.4f\n", difference.largest, difference.mean());
    if (options.glowBoth) compareWithoutGlow(options, fast);
    // The size of the difference never changes the exit code; only an image that cannot be written
    // does.
    if (options.diffImagePath.empty()) return 0;
    if (!writeDifferenceImage(options.diffImagePath.c_str(), difference, options.width,
                              options.height)) {
        std::fprintf(stderr, "glimmora-bench: cannot write %s\n", options.diffImagePath.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Exit code 2 means a bad command line, 1 a missing GL context or an unwritable difference image.
int main(int argc, char** argv) {
    keepFreedMemoryForReuse();
    BenchOptions options;
    std::string error;
    if (!parseBenchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "glimmora-bench: %s\n%s", error.c_str(), benchUsage);
        return 2;
    }
    HeadlessGl gl(options.width, options.height);
    if (!gl.ok()) {
        std::fprintf(stderr, "glimmora-bench: no headless GL context (EGL surfaceless)\n");
        return 1;
    }
    if (options.literal && options.fast) return runBoth(options);
    // With neither path chosen, the fast one runs.
    const FramePath path = options.literal ? FramePath::literal : FramePath::fast;
    const PathCost cost = renderFrames(options, path, nullptr);
    printCost(options.literal ? "literal" : "fast", options, cost);
    if (options.glowBoth) compareWithoutGlow(options, cost);
    return 0;
}
