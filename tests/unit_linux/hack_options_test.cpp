/*
 * Checks how a command line and the value of XSCREENSAVER_WINDOW turn into HackOptions, and how
 * those options reach the scene. The tests follow the data: a line is split into words, a window
 * id is read from text, the two sources decide between saver mode and the ordinary program, and
 * the scene options are read with their warnings. The variable's value is passed in as an
 * argument, so no test here changes the environment. Only the last test needs a GL context; it
 * applies parsed options to a real scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/x11_hack/hack_options.h"
#include "app/x11_hack/hack_run.h"
#include "support/scene_fixture.h"

namespace {

using Words = std::vector<std::string>;

// Quotes may open and close inside a word, so a"b c"d is the single word ab cd. An empty pair of
// quotes still makes a word, while a line of blanks makes none.
TEST(CommandLineWords, BlanksSeparateQuotesGroupAndEscapedQuotesStay) {
    struct Case {
        const char* line;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"--root", {"--root"}},
        {"  --window-id   0x1a\t--no-glow ", {"--window-id", "0x1a", "--no-glow"}},
        {"--label \"two words\" x", {"--label", "two words", "x"}},
        {"\"\"", {""}},
        {"say\\\"hi\\\"", {"say\"hi\""}},
        {"a\"b c\"d", {"ab cd"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
    // A null line counts as an empty one.
    EXPECT_TRUE(splitCommandLine(nullptr).empty());
}

TEST(WindowIds, HexWithPrefixOrDecimalAndNothingElse) {
    struct Case {
        const char* text;
        bool valid;
        unsigned long id;
    };
    // Ids have at most 32 bits: 0xffffffff is the last one accepted and 0x100000000 is refused.
    // Zero is refused in both notations, since X uses it for no window. Signs and leading blanks,
    // which strtoul would let through, are refused too, and so is 017, which could be read as
    // octal or decimal.
    const Case cases[] = {
        {"0x200001", true, 0x200001},
        {"0X1A", true, 0x1a},
        {"2097153", true, 2097153},
        {"0xffffffff", true, 0xffffffff},
        {"0x100000000", false, 0},
        {"0", false, 0},
        {"0x0", false, 0},
        {"0x", false, 0},
        {"", false, 0},
        {"12zz", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"017", false, 0},
        {"0xg1", false, 0},
    };
    for (const Case& c : cases) {
        unsigned long id = 0;
        EXPECT_EQ(parseWindowId(c.text, id), c.valid) << '"' << c.text << '"';
        // The id is compared only after a successful parse; what a refused text leaves in it is
        // not laid down here.
        if (c.valid) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

TEST(HackMode, OnlyTheSaverWindowOrRootOrWindowIdMakeTheProgramAHack) {
    struct Case {
        const char* line;
        const char* variable;
        bool saverMode;
        bool hasWindowId;
        unsigned long windowId;
    };
    // Either source alone switches saver mode on, and options work with one dash or two. A plain
    // --root takes its window from the variable: 4194311 and 0x400007 are the same id in two
    // notations. With no id from either source, windowId has to stay 0.
    const Case cases[] = {
        {"", nullptr, false, false, 0},
        // Without saver mode nothing is read: options alone change nothing.
        {"--no-mirrors --reflections 6", nullptr, false, false, 0},
        {"--root", nullptr, true, false, 0},
        {"-root", nullptr, true, false, 0},
        {"--root", "0x400007", true, true, 0x400007},
        {"", "4194311", true, true, 0x400007},
        {"--window-id 0x2a", nullptr, true, true, 0x2a},
        {"-window-id 42", nullptr, true, true, 42},
        {"--window-id=0x2a", nullptr, true, true, 0x2a},
        // The preview gives both; the command line names the window.
        {"--root --window-id 0x2a", "0x99", true, true, 0x2a},
    };
    for (const Case& c : cases) {
        HackOptions options = parseHackOptions(c.line, c.variable);
        EXPECT_EQ(options.saverMode, c.saverMode) << c.line;
        EXPECT_EQ(options.hasWindowId, c.hasWindowId) << c.line;
        EXPECT_EQ(options.windowId, c.windowId) << c.line;
        EXPECT_TRUE(options.windowIdError.empty()) << c.line << ": " << options.windowIdError;
        // Outside saver mode the options must keep their defaults and give no warnings, so
        // --reflections 6 still leaves defaultReflections.
        if (!c.saverMode) {
            EXPECT_TRUE(options.mirrors && options.glow) << c.line;
            EXPECT_EQ(options.reflections, defaultReflections) << c.line;
            EXPECT_TRUE(options.warnings.empty()) << c.line;
        }
    }
}

// A bad id is reported in windowIdError, not in warnings, and saver mode stays on, so the caller
// can tell a failed hack start from an ordinary start.
TEST(HackMode, AWindowIdThatIsNoneIsAnErrorUnlessTheEnvironmentNamesOne) {
    HackOptions bad = parseHackOptions("--window-id 12zz", nullptr);
    EXPECT_TRUE(bad.saverMode);
    EXPECT_FALSE(bad.hasWindowId);
    EXPECT_EQ(bad.windowIdError, "--window-id \"12zz\" is not a window id");

    // An option at the end of the line without its value is reported like an empty value.
    HackOptions missing = parseHackOptions("--window-id", nullptr);
    EXPECT_EQ(missing.windowIdError, "--window-id \"\" is not a window id");

    // A usable variable makes up for the bad option: the id becomes 0x31 and the error is cleared.
    HackOptions rescued = parseHackOptions("--window-id 12zz", "0x31");
    EXPECT_TRUE(rescued.hasWindowId);
    EXPECT_EQ(rescued.windowId, 0x31u);
    EXPECT_TRUE(rescued.windowIdError.empty());

    // A variable that is set but unusable still means saver mode; only the id is absent.
    HackOptions badVariable = parseHackOptions("", "none");
    EXPECT_TRUE(badVariable.saverMode);
    EXPECT_FALSE(badVariable.hasWindowId);
    EXPECT_EQ(badVariable.windowIdError, "XSCREENSAVER_WINDOW \"none\" is not a window id");

    // A token gets its own message, so the user learns that the surface is unsupported and not
    // that an id was mistyped.
    HackOptions waylandToken = parseHackOptions("--root", "wl-embed-token-5f3a9c");
    EXPECT_TRUE(waylandToken.saverMode);
    EXPECT_FALSE(waylandToken.hasWindowId);
    EXPECT_EQ(waylandToken.windowIdError,
              "XSCREENSAVER_WINDOW \"wl-embed-token-5f3a9c\" is a Wayland embedding token: drawing"
              " into a Wayland screen saver's surface is not supported, only an X window");
    // Only the token's own prefix names Wayland.
    EXPECT_EQ(parseHackOptions("", "wl-embed").windowIdError,
              "XSCREENSAVER_WINDOW \"wl-embed\" is not a window id");
}

TEST(HackSettings, OptionsSetTheSceneSettingsAndBadOnesSayWhatIsUsed) {
    struct Case {
        const char* line;
        bool mirrors;
        bool glow;
        float reflections;
        const char* warning;  // empty: none
    };
    // Of two opposite switches the later one wins. A number outside 4 to 60 is moved to the nearer
    // end, so 3.9 becomes 4, but text that is no finite number falls back to 10; 1e999 overflows
    // and belongs to the second kind, so it does not become 60. The options -fps, -window and
    // -visual pass without a warning, and -visual takes the next word with it, or "default" would
    // be reported as stray.
    const Case cases[] = {
        {"--root", true, true, 10.0f, ""},
        {"--root --no-mirrors --no-glow", false, false, 10.0f, ""},
        {"--root -no-mirrors -mirrors -no-glow -glow", true, true, 10.0f, ""},
        {"--root --reflections 6", true, true, 6.0f, ""},
        {"--root --reflections=10.3", true, true, 10.3f, ""},
        {"--root -reflections 4", true, true, 4.0f, ""},
        {"--root --reflections 60", true, true, 60.0f, ""},
        {"--root -fps -window -visual default --reflections 7", true, true, 7.0f, ""},
        {"--root --reflections abc", true, true, 10.0f,
         "glimmora: --reflections \"abc\" is not a number; using 10"},
        {"--root --reflections 1000", true, true, 60.0f,
         "glimmora: --reflections 1000 is outside 4 to 60; using 60"},
        {"--root --reflections 3.9", true, true, 4.0f,
         "glimmora: --reflections 3.9 is outside 4 to 60; using 4"},
        {"--root --reflections nan", true, true, 10.0f,
         "glimmora: --reflections \"nan\" is not a number; using 10"},
        {"--root --reflections 1e999", true, true, 10.0f,
         "glimmora: --reflections \"1e999\" is not a number; using 10"},
        {"--root --reflections 6x", true, true, 10.0f,
         "glimmora: --reflections \"6x\" is not a number; using 10"},
        {"--root --reflections", true, true, 10.0f,
         "glimmora: --reflections needs a number from 4 to 60; using 10"},
        {"--root --sparkle", true, true, 10.0f, "glimmora: ignoring unknown option \"--sparkle\""},
        {"--root stray", true, true, 10.0f, "glimmora: ignoring \"stray\": not an option"},
    };
    for (const Case& c : cases) {
        HackOptions options = parseHackOptions(c.line, nullptr);
        EXPECT_EQ(options.mirrors, c.mirrors) << c.line;
        EXPECT_EQ(options.glow, c.glow) << c.line;
        EXPECT_FLOAT_EQ(options.reflections, c.reflections) << c.line;
        if (*c.warning) {
            // Has to stop the test on a mismatch, because the next line reads the first warning.
            ASSERT_EQ(options.warnings.size(), 1u) << c.line;
            EXPECT_EQ(options.warnings[0], c.warning);
        } else {
            // The message reads warnings[0] only when the check fails, and then there is at least
            // one.
            EXPECT_TRUE(options.warnings.empty()) << c.line << ": " << options.warnings[0];
        }
    }
}

TEST(HackSettings, TheSceneStartsWithTheOptionsAndKeepsItsInvariant) {
    SceneFixture fixture(64, 64);
    // The scene is dereferenced next, so a machine without a usable context must end the test
    // here.
    ASSERT_TRUE(fixture.gl.ok());
    Kaleidoscope& scene = *fixture.scene;
    HackOptions options =
        parseHackOptions("--root --no-mirrors --no-glow --reflections 10.3", nullptr);
    applyHackOptions(scene, options);
    // The scene stores its switches the other way round: mirrors = false in the options becomes
    // mirrorsOff = true.
    EXPECT_TRUE(scene.mirrorsOff);
    EXPECT_TRUE(scene.glowOff);
    EXPECT_FLOAT_EQ(scene.nbrReflections, 10.3f);
    // The wedges must fill the circle, so the angle has to change along with the count: 10.3
    // reflections give about 34.95 degrees. The small tolerance allows for float rounding.
    EXPECT_NEAR(scene.wedgeAngle * scene.nbrReflections, 360.0f, 1e-3f);
    // Applied again with the defaults, the switches come back on.
    applyHackOptions(scene, parseHackOptions("--root", nullptr));
    // Applying options has to write both states of a switch; code that only ever turned things off
    // would fail here.
    EXPECT_FALSE(scene.mirrorsOff);
    EXPECT_FALSE(scene.glowOff);
    // The default count of 10 gives 360 / 10 = 36 degrees, so the earlier 10.3 leaves nothing
    // behind.
    EXPECT_FLOAT_EQ(scene.wedgeAngle, 36.0f);
    // The arrow keys go on from a fractional count as they do from their own.
    applyHackOptions(scene, parseHackOptions("--root --reflections 11.95", nullptr));
    // The key has to move the angle as well as the count: 11.95 goes to 12, and the wedge to 360 /
    // 12 = 30 degrees.
    scene.handleKey(VK_RIGHT);
    EXPECT_FLOAT_EQ(scene.nbrReflections, 12.0f);
    EXPECT_FLOAT_EQ(scene.wedgeAngle, 30.0f);
}

}  // namespace
