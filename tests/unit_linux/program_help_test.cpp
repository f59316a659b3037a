#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/program_help.h"
#include "app/x11_hack/hack_options.h"
#include "render/reflections.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(InfoRequests, OnlyTheWholeCommandLineAsksForInformation) {
    struct Case {
        const char* commandLine;
        InfoRequest request;
    };
    const Case cases[] = {
        {"--help", InfoRequest::help},        {"-h", InfoRequest::help},
        {"  --help\t", InfoRequest::help},    {"\"--help\"", InfoRequest::help},
        {"--version", InfoRequest::version},  {"", InfoRequest::none},
        {nullptr, InfoRequest::none},         {"--help --version", InfoRequest::none},
        {"--root --help", InfoRequest::none}, {"--version --window-id 0x20", InfoRequest::none},
        {"-help", InfoRequest::none},         {"-version", InfoRequest::none},
        {"--Help", InfoRequest::none},        {"--help=1", InfoRequest::none},
        {"--h", InfoRequest::none},           {"-V", InfoRequest::none},
        {"--root", InfoRequest::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readInfoRequest(c.commandLine), c.request)
            << (c.commandLine ? c.commandLine : "(null)");
}

TEST(InfoRequests, VersionIsTheProgramNameAndTheVersion) {
    EXPECT_EQ(versionText("1.0.0"), "glimmora 1.0.0\n");
    EXPECT_EQ(versionText("2.3.4"), "glimmora 2.3.4\n");
}

// Each host's lines come out in their section, one line each, with every
// meaning starting two columns after the longest usage; a usage too long for
// the column keeps its meaning on its own line all the same.
TEST(HelpText, EachLineOfEachSectionOnOneLineWithMeaningsLinedUp) {
    const std::vector<HelpSection> sections = {
        {"First host:", {{"-a", "does a"}, {"--longer-option X", "does b"}}},
        {"Second host:",
         {{"--c", "does c"}, {"--an-option-far-too-long-for-the-column VALUE", "does d"}}},
    };
    const std::vector<std::string> lines = linesOf(helpText(sections));
    const std::vector<std::string> expected = {
        "Usage: glimmora [OPTION]...",
        "",
        "First host:",
        "  -a                 does a",
        "  --longer-option X  does b",
        "",
        "Second host:",
        "  --c                does c",
        "  --an-option-far-too-long-for-the-column VALUE  does d",
    };
    EXPECT_EQ(lines, expected);
}

// Another host adds a section of its own without touching the others.
TEST(HelpText, AnAddedSectionComesOutAfterTheOthers) {
    std::vector<HelpSection> sections = {standaloneHelp(), hackHelp(), informationHelp()};
    const std::string before = helpText(sections);
    sections.push_back({"Another host:", {{"--another", "does another thing"}}});
    const std::string after = helpText(sections);
    ASSERT_GT(after.size(), before.size());
    EXPECT_NE(after.find("Another host:\n  --another"), std::string::npos) << after;
    EXPECT_NE(after.find("does another thing\n"), std::string::npos) << after;
}

// The program's own help names every mode and option of the standalone
// program and the hack, with the reflections' range as the scene keeps it.
TEST(HelpText, TheProgramsHelpNamesEveryModeAndOption) {
    const std::string text = helpText({standaloneHelp(), hackHelp(), informationHelp()});
    const char* const usages[] = {
        "\n  glimmora ",
        "\n  --root ",
        "\n  --window-id ID ",
        "\n  --mirrors, --no-mirrors ",
        "\n  --glow, --no-glow ",
        "\n  --reflections N ",
        "\n  -fps, -window, -visual V ",
        "\n  --help, -h ",
        "\n  --version ",
    };
    for (const char* usage : usages) EXPECT_NE(text.find(usage), std::string::npos) << usage;
    EXPECT_NE(text.find("Escape"), std::string::npos);
    EXPECT_NE(text.find("XSCREENSAVER_WINDOW"), std::string::npos);
    const std::string range = std::to_string(static_cast<int>(fewestReflections)) + " to " +
                              std::to_string(static_cast<int>(mostReflections)) +
                              " reflections, default " +
                              std::to_string(static_cast<int>(defaultReflections));
    EXPECT_NE(text.find(range), std::string::npos) << text;
    // It fits a terminal of 80 columns.
    for (const std::string& line : linesOf(text)) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
