/*
 * Turns the command line of a shell figure into its options, and supplies the window title and
 * help section that go with them. Parsing takes two passes: the first only looks for the mode, the
 * second reads the values. A bad value doesn't stop the reading but leaves a line in the error
 * field, so a caller must check that before using the monitor or size.
 */
#include "app/gnome_shell/shell_figure_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/x11_hack/hack_options.h"

namespace {

// Far beyond any monitor; keeps a typo from asking for a window of gigabytes.
const long largestSide = 16384;
const long mostMonitors = 255;

// A whole number from 0 to most, nothing else in the text.
bool readWholeNumber(const std::string& text, long most, long& number) {
    // strtol would skip leading spaces and accept a sign, so the first character must be a digit:
    // "-1", "+5" and " 5" are all refused.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    number = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno != ERANGE && number <= most;
}

void readMonitor(ShellFigureOptions& options, const std::string& value) {
    long monitor = 0;
    if (!readWholeNumber(value, mostMonitors, monitor)) {
        options.error = "--shell-figure needs a monitor's number from 0 to " +
                        std::to_string(mostMonitors) + ", not \"" + value + "\"";
        return;
    }
    options.monitor = static_cast<int>(monitor);
}

void readSize(ShellFigureOptions& options, const std::string& value) {
    // Splits at the first x: "1920x1080" gives 1920 and 1080, while "1920x1080x2" leaves "1080x2",
    // which is refused. Zero sides are tested separately, because readWholeNumber accepts 0 for
    // the monitor's sake.
    const size_t cross = value.find('x');
    long width = 0, height = 0;
    if (cross == std::string::npos ||
        !readWholeNumber(value.substr(0, cross), largestSide, width) ||
        !readWholeNumber(value.substr(cross + 1), largestSide, height) || width == 0 ||
        height == 0) {
        options.error = "--size needs WIDTHxHEIGHT in pixels, each 1 to " +
                        std::to_string(largestSide) + ", not \"" + value + "\"";
        return;
    }
    options.width = static_cast<int>(width);
    options.height = static_cast<int>(height);
}

}  // namespace

ShellFigureOptions parseShellFigureOptions(const char* commandLine) {
    ShellFigureOptions options;
    const std::vector<std::string> words = splitCommandLine(commandLine);
    for (const std::string& word : words) {
        OptionWord option;
        if (readOptionWord(word, option) && option.name == "shell-figure") options.shellMode = true;
    }
    // Leaves before the second pass, so a command line meant for another host gets no warnings or
    // errors here.
    if (!options.shellMode) return options;
    bool sizeGiven = false;
    readOptionWords(words, options,
                    [&](const std::string& name, const std::function<std::string()>& takeValue) {
                        if (name == "shell-figure") {
                            readMonitor(options, takeValue());
                        } else if (name == "size") {
                            // Set even if the value proves bad, so that the missing-size check
                            // below concerns only an absent option.
                            sizeGiven = true;
                            readSize(options, takeValue());
                        } else {
                            // Tells readOptionWords that the name is not one of this mode's own;
                            // takeValue is not called for it.
                            return false;
                        }
                        return true;
                    });
    // An error already found is kept, not replaced by this one.
    if (!sizeGiven && options.error.empty())
        options.error = "--shell-figure needs --size WIDTHxHEIGHT, the monitor's size";
    return options;
}

std::string shellFigureTitle(int monitor) {
    return "Glimmora figure, monitor " + std::to_string(monitor);
}

HelpSection shellFigureHelp() {
    HelpSection section{"For the GNOME Shell extension, which starts it (one window per monitor):",
                        {{"--shell-figure N", "the figure of monitor N, taking no keys"},
                         {"--size WIDTHxHEIGHT", "the window's size in pixels, the monitor's"}}};
    for (const HelpLine& line : sceneSettingsHelp()) section.lines.push_back(line);
    return section;
}
