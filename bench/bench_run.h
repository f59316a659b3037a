#ifndef GLIMMORA_BENCH_BENCH_RUN_H
#define GLIMMORA_BENCH_BENCH_RUN_H

#include <functional>
#include <vector>

#include "bench_options.h"
#include "render/glow_sum_check.h"
#include "render/scene_options.h"

// What rendering the frames of a run cost on one path, frame by frame.
struct PathCost {
    std::vector<double> milliseconds;     // render and glFinish
    std::vector<double> cpuMilliseconds;  // the program's own work in it
    const char* glowLayers = "whole";     // how the fast path drew the glow layers
    GlowSumCheck glowCheck;               // what the scene's check of the sum found
};

using Frame = std::vector<unsigned char>;
// Receives each finished frame (RGB, bottom row first) with its number.
using FrameSink = std::function<void(int frame, const Frame& pixels)>;

// Renders the run's frames with a new scene on the given path, in the
// current GL context, on a fixed seed and a clock that advances 1/30 s per
// frame, so that every path sees the same pattern. A null sink reads nothing
// back.
PathCost renderFrames(const BenchOptions& options, FramePath path, const FrameSink& sink);

// The largest and the mean difference of any channel between two renderings.
struct FrameDifference {
    int largest = 0;
    double total = 0;
    long long channels = 0;
    // When kept (keepPixels), the largest difference of each pixel so far,
    // over its channels, bottom row first.
    std::vector<unsigned char> largestAtPixel;

    void keepPixels(int width, int height);
    void add(const Frame& a, const Frame& b);
    double mean() const { return channels ? total / channels : 0; }
};

// Writes the kept differences as a binary PGM, top row first.
bool writeDifferenceImage(const char* path, const FrameDifference& difference, int width,
                          int height);

double median(std::vector<double> values);

#endif
