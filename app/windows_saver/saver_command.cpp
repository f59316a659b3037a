/*
 * Turns the saver's argument string into one SaverCommand, and tells from a path whether the
 * program is a saver at all. Parsing moves a single pointer forward: past leading space, over the
 * prefix and letter, over an optional ':' and handle, and then demands the end of the text. The
 * first thing that does not fit ends the parse through refused(), so a result holds either a mode
 * or a problem to show. Whether a handle belongs to a real window is not checked here.
 */
#include "app/windows_saver/saver_command.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* skipSpaces(const char* text) {
    while (*text && isSpace(*text)) ++text;
    return text;
}

// Starts from a fresh command, so the mode stays at its default, invalid, and no half-read handle
// gets out.
SaverCommand refused(const std::string& problem) {
    SaverCommand command;
    command.problem = problem;
    return command;
}

// The argument as typed, up to the next white space, for messages.
std::string wordAt(const char* text) {
    const char* end = text;
    while (*end && !isSpace(*end)) ++end;
    return std::string(text, end);
}

SaverMode modeOfLetter(char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 's':
        return SaverMode::fullScreen;
    case 'p':
        return SaverMode::preview;
    case 'c':
        return SaverMode::settings;
    case 'a':
        return SaverMode::password;
    default:
        return SaverMode::invalid;
    }
}

// Reads a decimal handle at text into value; false when there is no digit,
// a character other than a digit before the next space, or an overflow.
bool readHandle(const char*& text, std::uintptr_t& value) {
    const std::uintptr_t limit = std::numeric_limits<std::uintptr_t>::max();
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        const std::uintptr_t digit = static_cast<std::uintptr_t>(*text - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With a 32-bit
        // limit of 4294967295 and value at 429496729, digit 5 passes and gives the limit itself,
        // while digit 6 lowers the bound to 429496728 and is refused.
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
        ++text;
    }
    return *text == '\0' || isSpace(*text);
}

}  // namespace

SaverCommand parseSaverCommand(const char* commandLine) {
    const char* at = skipSpaces(commandLine ? commandLine : "");
    SaverCommand command;
    if (*at == '\0') {
        command.mode = SaverMode::settings;
        return command;
    }
    const std::string option = wordAt(at);
    const bool hasPrefix = *at == '/' || *at == '-';
    const SaverMode mode = hasPrefix ? modeOfLetter(at[1]) : SaverMode::invalid;
    // A lone "/" ends at at[1], so at[2] may be read only when at[1] is not the terminator. A
    // letter that runs on into more text, as in "/p123", is refused below.
    const char after = hasPrefix && at[1] ? at[2] : '\0';
    if (mode == SaverMode::invalid || (after != '\0' && after != ':' && !isSpace(after)))
        return refused("Unknown option \"" + option + "\".");
    at += 2;

    // The handle: after ':' directly (spaces allowed), or as the next word.
    const bool colon = *at == ':';
    if (colon) ++at;
    at = skipSpaces(at);
    // "/s 123" gives false here, so 123 is refused further down as an unexpected argument, while
    // "/s:123" is read as a handle.
    const bool handleGiven = *at != '\0' && (colon || mode != SaverMode::fullScreen);
    if (handleGiven) {
        // Copied first, because readHandle moves the pointer even when it fails.
        const std::string handleText = wordAt(at);
        if (!readHandle(at, command.window))
            return refused("\"" + handleText + "\" is not a window handle.");
        command.hasWindow = true;
        at = skipSpaces(at);
    } else if (colon) {
        return refused("The option \"" + option + "\" names no window.");
    }
    if (*at != '\0') return refused("Unexpected argument \"" + wordAt(at) + "\".");
    if (mode == SaverMode::preview && !command.hasWindow)
        return refused("The preview needs the window to draw in (\"/p <window>\").");
    command.mode = mode;
    return command;
}

bool isScreenSaverPath(const char* modulePath) {
    if (!modulePath) return false;
    const std::size_t length = std::strlen(modulePath);
    const char* const extension = ".scr";
    // Without this, a shorter path would put ending before the start of the text.
    if (length < std::strlen(extension)) return false;
    const char* ending = modulePath + length - std::strlen(extension);
    for (std::size_t i = 0; extension[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(ending[i])) != extension[i]) return false;
    }
    return true;
}
