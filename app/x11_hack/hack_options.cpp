#include "app/x11_hack/hack_options.h"

#include <cerrno>
#include <cstdlib>

#include "app/program_help.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What the words say about the window to draw into. --root needs no record:
// without a window id the hack draws on the root window.
struct CommandLineReading {
    bool windowIdGiven = false;
    std::string windowIdText;
};

CommandLineReading readWords(const std::vector<std::string>& words, HackOptions& options) {
    CommandLineReading reading;
    readOptionWords(words, options,
                    [&](const std::string& name, const std::function<std::string()>& takeValue) {
                        if (name == "root") {
                            // where to draw follows from the window id, or its absence
                        } else if (name == "window-id") {
                            reading.windowIdGiven = true;
                            reading.windowIdText = takeValue();
                        } else if (name == "visual") {
                            takeValue();  // the saver window's visual is the one drawn with
                        } else if (name != "fps" && name != "window" && name != "no-fps") {
                            return false;  // fps and window: standard, without a meaning here
                        }
                        return true;
                    });
    return reading;
}

// Why the saver-window variable names no window. A saver on Wayland hands
// over a token for embedding a Wayland surface instead, which the hack
// cannot draw into: that is said as it is, not as a bad window id.
std::string saverWindowError(const std::string& value) {
    static const char waylandTokenPrefix[] = "wl-embed-token-";
    if (value.compare(0, sizeof waylandTokenPrefix - 1, waylandTokenPrefix) == 0)
        return "XSCREENSAVER_WINDOW \"" + value +
               "\" is a Wayland embedding token: drawing into a Wayland screen saver's"
               " surface is not supported, only an X window";
    return "XSCREENSAVER_WINDOW \"" + value + "\" is not a window id";
}

}  // namespace

std::vector<std::string> splitCommandLine(const char* commandLine) {
    std::vector<std::string> words;
    if (!commandLine) return words;
    const char* at = commandLine;
    for (;;) {
        while (isBlank(*at)) ++at;
        if (*at == '\0') break;
        std::string word;
        bool quoted = false;
        for (; *at != '\0' && (quoted || !isBlank(*at)); ++at) {
            if (at[0] == '\\' && at[1] == '"') {
                word += '"';
                ++at;
            } else if (*at == '"') {
                quoted = !quoted;
            } else {
                word += *at;
            }
        }
        words.push_back(word);
    }
    return words;
}

bool parseWindowId(const std::string& text, unsigned long& id) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || isBlank(text[0])) return false;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    errno = 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (*end != '\0' || errno == ERANGE || value == 0 || value > 0xFFFFFFFFul) return false;
    if (!hex && text.size() > 1 && text[0] == '0') return false;  // neither hex nor decimal
    id = value;
    return true;
}

HackOptions parseHackOptions(const char* commandLine, const char* saverWindowVariable) {
    HackOptions options;
    const std::vector<std::string> words = splitCommandLine(commandLine);
    bool saverWindowSet = saverWindowVariable != nullptr;
    bool commandLineAsksForSaver = false;
    for (const std::string& word : words) {
        OptionWord option;
        if (readOptionWord(word, option) && (option.name == "root" || option.name == "window-id"))
            commandLineAsksForSaver = true;
    }
    if (!saverWindowSet && !commandLineAsksForSaver) return options;

    options.saverMode = true;
    CommandLineReading reading = readWords(words, options);
    unsigned long id = 0;
    if (reading.windowIdGiven) {
        if (parseWindowId(reading.windowIdText, id)) {
            options.hasWindowId = true;
            options.windowId = id;
            return options;
        }
        options.windowIdError = "--window-id \"" + reading.windowIdText + "\" is not a window id";
    }
    if (saverWindowSet) {
        if (parseWindowId(saverWindowVariable, id)) {
            options.hasWindowId = true;
            options.windowId = id;
            options.windowIdError.clear();
        } else if (options.windowIdError.empty()) {
            options.windowIdError = saverWindowError(saverWindowVariable);
        }
    }
    return options;
}

HelpSection hackHelp() {
    HelpSection section{"The X11 screen-saver hack (also whenever XSCREENSAVER_WINDOW is set):",
                        {{"--root", "draw into XSCREENSAVER_WINDOW, else the root window"},
                         {"--window-id ID", "draw into window ID (hex with 0x, or decimal)"}}};
    for (const HelpLine& line : sceneSettingsHelp()) section.lines.push_back(line);
    section.lines.push_back({"-fps, -window, -visual V", "accepted and ignored"});
    return section;
}
