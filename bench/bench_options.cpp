/*
 * Turns the command line into a BenchOptions, taking the arguments as pairs of a name and a value.
 * parseBenchOptions walks the pairs and hands each to readOption, which picks a reader by name; a
 * reader stores what it accepts and returns false for the rest. A repeated option overrides the
 * earlier one, and one not given keeps its default.
 */
#include "bench_options.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const char* const benchUsage =
    "usage: glimmora-bench [--size WxH] [--reflections R] [--glow on|off|both]\n"
    "                      [--mirrors on|off]\n"
    "                      [--frames N] [--path literal|fast|both] [--glow-sum auto|on|off]\n"
    "                      [--dump-diff FILE]\n";

namespace {

// The trailing %c catches leftovers: "640x480" converts two fields and passes, "640x480p" converts
// three and fails. Width and height are stored only once both are in range.
bool readSize(const char* text, BenchOptions& options) {
    int width = 0, height = 0;
    char end = 0;
    if (std::sscanf(text, "%dx%d%c", &width, &height, &end) != 2) return false;
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
    options.width = width;
    options.height = height;
    return true;
}

bool readSwitch(const char* text, bool& value) {
    if (std::strcmp(text, "on") == 0) return value = true, true;
    if (std::strcmp(text, "off") == 0) return value = false, true;
    return false;
}

// "both" also turns glow on, since the run without it comes on top of the normal one. A later "on"
// or "off" clears glowBoth again.
bool readGlow(const char* text, BenchOptions& options) {
    options.glowBoth = std::strcmp(text, "both") == 0;
    if (options.glowBoth) return options.glow = true, true;
    return readSwitch(text, options.glow);
}

// Both flags are rewritten, so "fast" switches off the literal path that is on by default. An
// unknown word leaves both false, which is the failure result.
bool readPath(const char* text, BenchOptions& options) {
    options.literal = std::strcmp(text, "literal") == 0 || std::strcmp(text, "both") == 0;
    options.fast = std::strcmp(text, "fast") == 0 || std::strcmp(text, "both") == 0;
    return options.literal || options.fast;
}

bool readGlowSum(const char* text, BenchOptions::GlowSum& choice) {
    if (std::strcmp(text, "auto") == 0) return choice = BenchOptions::GlowSum::automatic, true;
    bool on = false;
    if (!readSwitch(text, on)) return false;
    choice = on ? BenchOptions::GlowSum::on : BenchOptions::GlowSum::off;
    return true;
}

bool readReflections(const char* text, float& reflections) {
    float value = 0;
    char end = 0;
    // NaN needs the isfinite test: it would pass both range comparisons below, as each is false
    // for it.
    if (std::sscanf(text, "%f%c", &value, &end) != 1) return false;
    // From one wedge (a whole circle) to wedges of a tenth of a degree.
    if (!std::isfinite(value) || value < 1 || value > 3600) return false;
    reflections = value;
    return true;
}

bool readFrames(const char* text, int& frames) {
    int value = 0;
    char end = 0;
    if (std::sscanf(text, "%d%c", &value, &end) != 1 || value < 1) return false;
    frames = value;
    return true;
}

// An unknown name and a refused value both return false, so the caller reports them with one
// message that quotes the pair.
bool readOption(const char* name, const char* value, BenchOptions& options) {
    if (std::strcmp(name, "--size") == 0) return readSize(value, options);
    if (std::strcmp(name, "--reflections") == 0) return readReflections(value, options.reflections);
    if (std::strcmp(name, "--glow") == 0) return readGlow(value, options);
    if (std::strcmp(name, "--mirrors") == 0) return readSwitch(value, options.mirrors);
    if (std::strcmp(name, "--frames") == 0) return readFrames(value, options.frames);
    if (std::strcmp(name, "--path") == 0) return readPath(value, options);
    if (std::strcmp(name, "--glow-sum") == 0) return readGlowSum(value, options.glowSum);
    if (std::strcmp(name, "--dump-diff") == 0) return options.diffImagePath = value, true;
    return false;
}

}  // namespace

bool parseBenchOptions(int argc, char** argv, BenchOptions& options, std::string& error) {
    for (int i = 1; i < argc; i += 2) {
        // An odd argument at the end has no partner: a lone "--mirrors" stops here before argv is
        // read past its last argument.
        if (i + 1 >= argc) {
            error = std::string("missing value after ") + argv[i];
            return false;
        }
        if (!readOption(argv[i], argv[i + 1], options)) {
            error = std::string("bad option: ") + argv[i] + " " + argv[i + 1];
            return false;
        }
    }
    // Checked after the loop because it joins two options that may come in either order.
    if (options.glowBoth && !options.fast) {
        error = "--glow both compares the fast path's frames: give --path fast or both";
        return false;
    }
    return true;
}
