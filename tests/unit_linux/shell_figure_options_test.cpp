/*
 * Feeds whole command lines to parseShellFigureOptions and compares the mode, monitor, size, scene
 * settings and messages that come back. Problems fall into two groups: a doubtful scene option or
 * stray word becomes a warning and the figure still runs, while a bad monitor or size fills the
 * error string. The mode's window title and its help section are checked as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gnome_shell/shell_figure_options.h"
#include "app/wayland_layers/layer_options.h"
#include "app/x11_hack/hack_options.h"

namespace {

using Lines = std::vector<std::string>;

// The option counts wherever it stands on the line, with its value after a space or an equals
// sign. A size, a scene option or another host's option does not start the mode by itself.
TEST(ShellFigureOptions, OnlyShellFigureStartsTheMode) {
    EXPECT_FALSE(parseShellFigureOptions("").shellMode);
    EXPECT_FALSE(parseShellFigureOptions("--size 800x600 --no-glow").shellMode);
    EXPECT_FALSE(parseShellFigureOptions("--layer background").shellMode);
    EXPECT_TRUE(parseShellFigureOptions("--no-glow --shell-figure=1 --size 8x8").shellMode);
    // The other hosts leave the mode to this parser.
    EXPECT_FALSE(parseHackOptions("--shell-figure 0 --size 800x600", nullptr).saverMode);
    EXPECT_FALSE(parseLayerOptions("--shell-figure 0 --size 800x600").layerMode);
}

TEST(ShellFigureOptions, WordsSetTheMonitorSizeAndScene) {
    // One command line and everything it must produce. The warnings are compared as a whole list,
    // so their number, order and wording all matter.
    struct Case {
        const char* line;
        int monitor;
        int width;
        int height;
        bool mirrors;
        bool glow;
        float reflections;
        Lines warnings;
    };
    // Options work with one dash or two. Mirrors and glow are on unless switched off. The third
    // line uses the limits that are still accepted: monitor 255, width 1 and height 16384. In the
    // last, 1000 reflections are brought down to 60, and the warnings follow the order of the
    // words.
    const Case cases[] = {
        {"--shell-figure 0 --size 1024x768", 0, 1024, 768, true, true, defaultReflections, {}},
        {"-shell-figure=3 -size=800x600 --no-mirrors --no-glow --reflections 7.5",
         3,
         800,
         600,
         false,
         false,
         7.5f,
         {}},
        {"--size 1x16384 --shell-figure 255 --mirrors --glow",
         255,
         1,
         16384,
         true,
         true,
         defaultReflections,
         {}},
        {"--shell-figure 1 --size 640x480 --reflections 1000 stray --keys",
         1,
         640,
         480,
         true,
         true,
         mostReflections,
         {"glimmora: --reflections 1000 is outside 4 to 60; using 60",
          "glimmora: ignoring \"stray\": not an option",
          "glimmora: ignoring unknown option \"--keys\""}},
    };
    for (const Case& c : cases) {
        const ShellFigureOptions options = parseShellFigureOptions(c.line);
        EXPECT_TRUE(options.shellMode) << c.line;
        // An empty error means that the monitor and the size were both accepted; warnings do not
        // fill it.
        EXPECT_EQ(options.error, "") << c.line;
        EXPECT_EQ(options.monitor, c.monitor) << c.line;
        EXPECT_EQ(options.width, c.width) << c.line;
        EXPECT_EQ(options.height, c.height) << c.line;
        EXPECT_EQ(options.mirrors, c.mirrors) << c.line;
        EXPECT_EQ(options.glow, c.glow) << c.line;
        EXPECT_FLOAT_EQ(options.reflections, c.reflections) << c.line;
        EXPECT_EQ(options.warnings, c.warnings) << c.line;
    }
}

// Without its monitor or its size the figure has nowhere to draw: one error
// line naming what was wrong.
TEST(ShellFigureOptions, AMissingOrBadMonitorOrSizeIsAnError) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The word after --shell-figure is taken as its value even if it is an option, so the second
    // line complains about "--size". A value must be digits throughout: 1x and 800x+600 are
    // refused. In 0x600 the width is zero, not the start of a hexadecimal number. 256 and 16385
    // are one past their limits, and the twenty-digit width must be refused rather than wrap round
    // to a small number.
    const Case cases[] = {
        {"--shell-figure 0", "--shell-figure needs --size WIDTHxHEIGHT, the monitor's size"},
        {"--shell-figure --size 800x600",
         "--shell-figure needs a monitor's number from 0 to 255, not \"--size\""},
        {"--shell-figure -1 --size 800x600",
         "--shell-figure needs a monitor's number from 0 to 255, not \"-1\""},
        {"--shell-figure 256 --size 800x600",
         "--shell-figure needs a monitor's number from 0 to 255, not \"256\""},
        {"--shell-figure 1x --size 800x600",
         "--shell-figure needs a monitor's number from 0 to 255, not \"1x\""},
        {"--shell-figure 0 --size",
         "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"\""},
        {"--shell-figure 0 --size 800",
         "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"800\""},
        {"--shell-figure 0 --size 0x600",
         "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"0x600\""},
        {"--shell-figure 0 --size 800x+600",
         "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"800x+600\""},
        {"--shell-figure 0 --size 16385x600",
         "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"16385x600\""},
        {"--shell-figure 0 --size 99999999999999999999x600",
         "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not "
         "\"99999999999999999999x600\""},
    };
    for (const Case& c : cases) {
        const ShellFigureOptions options = parseShellFigureOptions(c.line);
        // The mode stays set when there is an error, so a caller can tell a faulty request for
        // this mode from a command line meant for another host.
        EXPECT_TRUE(options.shellMode) << c.line;
        EXPECT_EQ(options.error, c.error) << c.line;
    }
}

// The extension tells the figures apart by their titles.
TEST(ShellFigureOptions, TheTitleNamesTheMonitor) {
    EXPECT_EQ(shellFigureTitle(0), "Glimmora figure, monitor 0");
    EXPECT_EQ(shellFigureTitle(12), "Glimmora figure, monitor 12");
}

TEST(ShellFigureOptions, TheHelpNamesTheModeAndTheScenesOptions) {
    const std::string text = helpText({shellFigureHelp()});
    // The line break and two spaces in front tie each usage to the start of a help line, so a
    // mention inside another option's meaning does not count.
    for (const char* usage : {"\n  --shell-figure N ", "\n  --size WIDTHxHEIGHT ",
                              "\n  --mirrors, --no-mirrors ", "\n  --reflections N "})
        EXPECT_NE(text.find(usage), std::string::npos) << usage << text;
}

}  // namespace
