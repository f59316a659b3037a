#ifndef GLIMMORA_BENCH_BENCH_OPTIONS_H
#define GLIMMORA_BENCH_BENCH_OPTIONS_H

#include <string>

// What one run of the benchmark renders.
struct BenchOptions {
    int width = 1024;
    int height = 768;
    float reflections = 10;
    bool glow = true;
    // Also render the fast path's frames without the glow, and compare.
    bool glowBoth = false;
    bool mirrors = true;
    int frames = 60;
    bool literal = true;  // render on the literal path
    bool fast = true;     // render on the fast path
    // How the fast path adds the glow: as the driver suggests (auto), summed
    // by the program (on) or as lit runs (off).
    enum class GlowSum { automatic, on, off } glowSum = GlowSum::automatic;
    // Where to write, as a binary PGM, the largest difference of each pixel
    // over all channels and frames of a run on both paths; empty for none.
    std::string diffImagePath;
};

// Reads the command line; on a bad option returns false with the reason.
bool parseBenchOptions(int argc, char** argv, BenchOptions& options, std::string& error);

extern const char* const benchUsage;

#endif
