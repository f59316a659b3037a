#include "app/x11_hack/hack_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/program_help.h"

namespace {

const char* const programName = "glimmora";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "--name=value", "-name" or "--name": the bare name, and the value when
// it came after '='.
struct OptionWord {
    std::string name;
    bool hasInlineValue = false;
    std::string inlineValue;
};

bool readOptionWord(const std::string& word, OptionWord& option) {
    if (word.size() < 2 || word[0] != '-') return false;
    size_t start = word[1] == '-' ? 2 : 1;
    size_t equals = word.find('=', start);
    option.name =
        word.substr(start, equals == std::string::npos ? std::string::npos : equals - start);
    if (equals != std::string::npos) {
        option.hasInlineValue = true;
        option.inlineValue = word.substr(equals + 1);
    }
    return !option.name.empty();
}

std::string formatNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

void warn(HackOptions& options, const std::string& line) {
    options.warnings.push_back(std::string(programName) + ": " + line);
}

void readReflections(HackOptions& options, const std::string& value) {
    const std::string used = "using " + formatNumber(options.reflections);
    const std::string range =
        formatNumber(fewestReflections) + " to " + formatNumber(mostReflections);
    if (value.empty()) {
        warn(options, "--reflections needs a number from " + range + "; " + used);
        return;
    }
    errno = 0;
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(number)) {
        warn(options, "--reflections \"" + value + "\" is not a number; " + used);
        return;
    }
    if (number < fewestReflections || number > mostReflections) {
        float clamped = number < fewestReflections ? fewestReflections : mostReflections;
        warn(options, "--reflections " + value + " is outside " + range + "; using " +
                          formatNumber(clamped));
        options.reflections = clamped;
        return;
    }
    options.reflections = static_cast<float>(number);
}

// What the words say about the window to draw into. --root needs no record:
// without a window id the hack draws on the root window.
struct CommandLineReading {
    bool windowIdGiven = false;
    std::string windowIdText;
};

CommandLineReading readWords(const std::vector<std::string>& words, HackOptions& options) {
    CommandLineReading reading;
    for (size_t index = 0; index < words.size(); ++index) {
        OptionWord option;
        if (!readOptionWord(words[index], option)) {
            warn(options, "ignoring \"" + words[index] + "\": not an option");
            continue;
        }
        // The value of an option that takes one: after '=' or the next word.
        auto takeValue = [&]() -> std::string {
            if (option.hasInlineValue) return option.inlineValue;
            if (index + 1 < words.size()) return words[++index];
            return std::string();
        };
        const std::string& name = option.name;
        if (name == "root") {
            // where to draw follows from the window id, or its absence
        } else if (name == "window-id") {
            reading.windowIdGiven = true;
            reading.windowIdText = takeValue();
        } else if (name == "mirrors" || name == "no-mirrors") {
            options.mirrors = name == "mirrors";
        } else if (name == "glow" || name == "no-glow") {
            options.glow = name == "glow";
        } else if (name == "reflections") {
            readReflections(options, takeValue());
        } else if (name == "visual") {
            takeValue();  // the saver window's visual is the one drawn with
        } else if (name == "fps" || name == "window" || name == "no-fps") {
            // standard hack options without a meaning here
        } else {
            warn(options, "ignoring unknown option \"" + words[index] + "\"");
        }
    }
    return reading;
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
            options.windowIdError = std::string("XSCREENSAVER_WINDOW \"") + saverWindowVariable +
                                    "\" is not a window id";
        }
    }
    return options;
}

HelpSection hackHelp() {
    const std::string reflections = formatNumber(fewestReflections) + " to " +
                                    formatNumber(mostReflections) + " reflections, default " +
                                    formatNumber(defaultReflections);
    return {"The X11 screen-saver hack (also whenever XSCREENSAVER_WINDOW is set):",
            {{"--root", "draw into XSCREENSAVER_WINDOW, else the root window"},
             {"--window-id ID", "draw into window ID (hex with 0x, or decimal)"},
             {"--mirrors, --no-mirrors", "mirrored halves of the wedges on (default) or off"},
             {"--glow, --no-glow", "the glow on (default) or off"},
             {"--reflections N", reflections + "; fractions allowed"},
             {"-fps, -window, -visual V", "accepted and ignored"}}};
}
