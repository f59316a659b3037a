/*
 * Answers a command line that only asks for information, and builds the text of those answers.
 * readInfoRequest classifies the words, helpText lays out the sections its caller supplies, and
 * the remaining functions provide the version line and two ready-made sections.
 */
#include "app/program_help.h"

#include <algorithm>

#include "app/x11_hack/hack_options.h"

namespace {

const char* const programName = "glimmora";
// Usages longer than this push their meaning to the right of the column.
const size_t usageColumn = 28;

}  // namespace

InfoRequest readInfoRequest(const char* commandLine) {
    const std::vector<std::string> words = splitCommandLine(commandLine);
    // An empty command line, or --help beside another word, is no information request.
    if (words.size() != 1) return InfoRequest::none;
    if (words[0] == "--help" || words[0] == "-h") return InfoRequest::help;
    if (words[0] == "--version") return InfoRequest::version;
    return InfoRequest::none;
}

std::string helpText(const std::vector<HelpSection>& sections) {
    size_t width = 0;
    for (const HelpSection& section : sections)
        for (const HelpLine& line : section.lines)
            if (line.usage.size() <= usageColumn) width = std::max(width, line.usage.size());
    std::string text = std::string("Usage: ") + programName + " [OPTION]...\n";
    for (const HelpSection& section : sections) {
        text += "\n" + section.heading + "\n";
        for (const HelpLine& line : section.lines) {
            std::string usage = "  " + line.usage;
            // The size already counts the two-space indent, so width + 4 leaves a gap of two after
            // the longest usage that fits. With width 23, meanings start after 27 characters; a
            // 30-character usage is padded to 34 instead.
            usage.resize(std::max(usage.size() + 2, width + 4), ' ');
            text += usage + line.meaning + "\n";
        }
    }
    return text;
}

std::string versionText(const char* version) {
    return std::string(programName) + " " + version + "\n";
}

HelpSection standaloneHelp() {
    return {"The standalone program (no options):",
            {{programName, "full screen until Escape; keys listed in glimmora(6)"}}};
}

HelpSection informationHelp() {
    return {
        "Information (the whole command line):",
        {{"--help, -h", "print this help and exit"}, {"--version", "print the version and exit"}}};
}
