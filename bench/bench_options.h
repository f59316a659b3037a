#ifndef GLIMMORA_BENCH_BENCH_OPTIONS_H
#define GLIMMORA_BENCH_BENCH_OPTIONS_H

#include <string>

// What one run of the benchmark renders.
struct BenchOptions {
    int width = 1024;
    int height = 768;
    float reflections = 10;
    bool glow = true;
    bool mirrors = true;
    int frames = 60;
    bool literal = true;  // render on the literal path
    bool fast = true;     // render on the fast path
};

// Reads the command line; on a bad option returns false with the reason.
bool parseBenchOptions(int argc, char** argv, BenchOptions& options, std::string& error);

extern const char* const benchUsage;

#endif
