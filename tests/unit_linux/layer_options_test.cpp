/*
 * Checks how a command line becomes LayerOptions and how those options are handed on to a figure's
 * process. A table of lines goes through parseLayerOptions, and each result is compared field by
 * field, with the warnings matched word for word. The last test takes a round trip: parse a line,
 * turn the result into words with figureProcessArguments, join them and parse again. The parser
 * returns everything in one value, warnings included, so no test depends on another having run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/wayland_layers/layer_options.h"
#include "app/x11_hack/hack_options.h"

namespace {

using Lines = std::vector<std::string>;

// Options such as --output or --no-glow are understood here, yet without --layer they leave
// layerMode false. The position of --layer does not matter: it comes second in the line that is
// accepted.
TEST(LayerOptions, OnlyLayerMakesTheProgramDrawOnLayers) {
    EXPECT_FALSE(parseLayerOptions("").layerMode);
    EXPECT_FALSE(parseLayerOptions("--root --no-glow").layerMode);
    EXPECT_FALSE(parseLayerOptions("--output DP-1 --exit-on-activity").layerMode);
    EXPECT_TRUE(parseLayerOptions("--no-glow --layer=overlay").layerMode);
    // The hack's parser leaves --layer to this one.
    EXPECT_FALSE(parseHackOptions("--layer background", nullptr).saverMode);
}

TEST(LayerOptions, WordsSetTheLayerOutputActivityAndScene) {
    struct Case {
        const char* line;
        bool overlay;
        std::string output;
        bool exitOnActivity;
        bool mirrors;
        bool glow;
        float reflections;
        Lines warnings;
    };
    // Bad input costs one warning and leaves the setting usable. A word that can't be read keeps
    // the value held so far: with "--reflections 2 --reflections many", 2 is raised to 4, and
    // "many" then leaves 4 rather than the default. Likewise a bare --layer at the end keeps the
    // earlier overlay.
    const Case cases[] = {
        {"--layer background", false, "", false, true, true, defaultReflections, {}},
        {"-layer overlay --exit-on-activity", true, "", true, true, true, defaultReflections, {}},
        {"--layer=overlay --output HDMI-A-1 --no-mirrors --no-glow --reflections 7.5",
         true,
         "HDMI-A-1",
         false,
         false,
         false,
         7.5f,
         {}},
        {"--layer sideways",
         false,
         "",
         false,
         true,
         true,
         defaultReflections,
         {"glimmora: --layer \"sideways\" is neither background nor overlay; using background"}},
        {"--layer overlay --layer",
         true,
         "",
         false,
         true,
         true,
         defaultReflections,
         {"glimmora: --layer \"\" is neither background nor overlay; using overlay"}},
        {"--layer background --output",
         false,
         "",
         false,
         true,
         true,
         defaultReflections,
         {"glimmora: --output needs an output's name; using every output"}},
        {"--layer background --reflections 2 --reflections many",
         false,
         "",
         false,
         true,
         true,
         fewestReflections,
         {"glimmora: --reflections 2 is outside 4 to 60; using 4",
          "glimmora: --reflections \"many\" is not a number; using 4"}},
        {"--layer background stray --lock",
         false,
         "",
         false,
         true,
         true,
         defaultReflections,
         {"glimmora: ignoring \"stray\": not an option",
          "glimmora: ignoring unknown option \"--lock\""}},
    };
    for (const Case& c : cases) {
        const LayerOptions options = parseLayerOptions(c.line);
        EXPECT_TRUE(options.layerMode) << c.line;
        EXPECT_EQ(options.overlay, c.overlay) << c.line;
        EXPECT_EQ(options.output, c.output) << c.line;
        EXPECT_EQ(options.exitOnActivity, c.exitOnActivity) << c.line;
        EXPECT_EQ(options.mirrors, c.mirrors) << c.line;
        EXPECT_EQ(options.glow, c.glow) << c.line;
        EXPECT_FLOAT_EQ(options.reflections, c.reflections) << c.line;
        EXPECT_EQ(options.warnings, c.warnings) << c.line;
        // A line without figure arguments leaves drawOn empty, even where --output names an
        // output.
        EXPECT_TRUE(options.drawOn.empty()) << c.line;
    }
}

// A figure's process reads back exactly the settings its parent had, for
// the output it was given, and has nothing to warn about.
TEST(LayerOptions, FigureProcessArgumentsCarryTheSettings) {
    const LayerOptions parent = parseLayerOptions(
        "--layer overlay --output DP-2 --exit-on-activity --no-mirrors --reflections 12.3");
    std::string line;
    // Each word gets a space after it, so the line ends in one; the parser must take that without
    // a warning.
    for (const std::string& word : figureProcessArguments(parent, "DP-2")) line += word + " ";
    const LayerOptions figure = parseLayerOptions(line.c_str());
    EXPECT_EQ(figure.drawOn, "DP-2");
    EXPECT_TRUE(figure.overlay);
    EXPECT_TRUE(figure.exitOnActivity);
    EXPECT_FALSE(figure.mirrors);
    EXPECT_TRUE(figure.glow);
    // Compared exactly, not nearly: 12.3 has no exact float, so the words must carry enough digits
    // to give the same float back.
    EXPECT_EQ(figure.reflections, parent.reflections);
    EXPECT_TRUE(figure.warnings.empty());

    // The opposite settings, so that a value fixed in the arguments would show. No --output is
    // given here; the name comes from the second argument alone.
    const LayerOptions wallpaper = parseLayerOptions("--layer background --no-glow");
    std::string other;
    for (const std::string& word : figureProcessArguments(wallpaper, "eDP-1")) other += word + " ";
    const LayerOptions background = parseLayerOptions(other.c_str());
    EXPECT_FALSE(background.overlay);
    EXPECT_FALSE(background.exitOnActivity);
    EXPECT_FALSE(background.glow);
    EXPECT_EQ(background.drawOn, "eDP-1");
}

}  // namespace
