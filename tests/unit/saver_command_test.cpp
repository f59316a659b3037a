// The screen saver's command line: the forms the system uses, the spellings
// it is known to vary between, and what is refused with a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "app/windows_saver/saver_command.h"

namespace {

// hasWindow keeps a given window of 0 apart from no window at all; window is 0 in both cases.
struct Accepted {
    const char* line;
    SaverMode mode;
    bool hasWindow;
    std::uintptr_t window;
};

// GoogleTest finds this by argument-dependent lookup and shows the command line in place of the
// raw bytes of the struct.
void PrintTo(const Accepted& c, std::ostream* out) { *out << '"' << c.line << '"'; }

// A blank line means settings, and the window may follow a colon, blanks or both. The last entry
// is 2^64 - 1, the largest handle a 64-bit build can hold.
const Accepted acceptedLines[] = {
    {"", SaverMode::settings, false, 0},
    {"   \t ", SaverMode::settings, false, 0},
    {"/s", SaverMode::fullScreen, false, 0},
    {"/S", SaverMode::fullScreen, false, 0},
    {"-s", SaverMode::fullScreen, false, 0},
    {"  /s  ", SaverMode::fullScreen, false, 0},
    {"/p 1234", SaverMode::preview, true, 1234},
    {"/P:1234", SaverMode::preview, true, 1234},
    {"-p   65538", SaverMode::preview, true, 65538},
    {"/p: 77", SaverMode::preview, true, 77},
    {"/p\t42", SaverMode::preview, true, 42},
    {"/p 0", SaverMode::preview, true, 0},
    {"/c", SaverMode::settings, false, 0},
    {"/C:3146", SaverMode::settings, true, 3146},
    {"-c 99", SaverMode::settings, true, 99},
    {"/a", SaverMode::password, false, 0},
    {"/A 555", SaverMode::password, true, 555},
    {"/p 18446744073709551615", SaverMode::preview, true, UINTPTR_MAX},
};

struct Refused {
    const char* line;
    const char* named;  // what the message must quote
};

void PrintTo(const Refused& c, std::ostream* out) { *out << '"' << c.line << '"'; }

// A preview needs a window, whereas /c stands alone; full screen takes none, so its extra argument
// is refused. Signs, hexadecimal, trailing letters and numbers too large for a handle are refused
// too, not cut down to a valid part.
const Refused refusedLines[] = {
    {"/x", "\"/x\""},        {"/", "\"/\""},
    {"s", "\"s\""},          {"/save", "\"/save\""},
    {"+s", "\"+s\""},        {"/p", "/p <window>"},
    {"/p:", "\"/p:\""},      {"/p abc", "\"abc\""},
    {"/p 12ab", "\"12ab\""}, {"/p -5", "\"-5\""},
    {"/p 0x1F", "\"0x1F\""}, {"/p 99999999999999999999999", "\"99999999999999999999999\""},
    {"/c:", "\"/c:\""},      {"/s 123", "\"123\""},
    {"/p 12 34", "\"34\""},  {"/s /p 12", "\"/p\""},
};

}  // namespace

class SaverCommandAccepted : public testing::TestWithParam<Accepted> {};

TEST_P(SaverCommandAccepted, GivesTheModeAndTheWindow) {
    const SaverCommand command = parseSaverCommand(GetParam().line);
    EXPECT_EQ(command.mode, GetParam().mode);
    EXPECT_EQ(command.hasWindow, GetParam().hasWindow);
    EXPECT_EQ(command.window, GetParam().window);
    EXPECT_EQ(command.problem, "");
}

INSTANTIATE_TEST_SUITE_P(Forms, SaverCommandAccepted, testing::ValuesIn(acceptedLines));

class SaverCommandRefused : public testing::TestWithParam<Refused> {};

TEST_P(SaverCommandRefused, IsInvalidWithAMessageNamingTheArgument) {
    const SaverCommand command = parseSaverCommand(GetParam().line);
    EXPECT_EQ(command.mode, SaverMode::invalid);
    // Looks for the quoted argument alone, so the wording round it can change freely.
    EXPECT_NE(command.problem.find(GetParam().named), std::string::npos) << command.problem;
}

INSTANTIATE_TEST_SUITE_P(Forms, SaverCommandRefused, testing::ValuesIn(refusedLines));

TEST(SaverCommand, NullCommandLineShowsTheSettings) {
    // A null pointer is treated like an empty line.
    EXPECT_EQ(parseSaverCommand(nullptr).mode, SaverMode::settings);
}

TEST(SaverModule, OnlyAFileNameEndingInScrIsAScreenSaver) {
    struct Case {
        const char* path;
        bool saver;
    };
    // The extension counts in any case, but only at the very end and with its dot: a folder named
    // screens.scr or a file ending in .scr.exe does not qualify.
    const Case cases[] = {
        {"C:\\Windows\\glimmora.scr", true},
        {"C:\\Windows\\GLIMMORA.SCR", true},
        {"Z:\\build\\glimmora.Scr", true},
        {".scr", true},
        {"C:\\build\\glimmora.exe", false},
        {"C:\\build\\glimmora.scr.exe", false},
        {"C:\\screens.scr\\glimmora.exe", false},
        {"glimmora.sc", false},
        {"scr", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        // Streaming a null char pointer is not allowed, so the null case prints a substitute.
        EXPECT_EQ(isScreenSaverPath(c.path), c.saver) << (c.path ? c.path : "(null)");
    }
}
