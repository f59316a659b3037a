// What the program says about itself without drawing anything: its help and
// its version, given when the whole command line is one word that asks for
// them. Read before any host starts, so neither needs a display. Each host
// of the program on Linux (the standalone program, the screen-saver hack,
// and those to come) gives its own section of the help.
#ifndef GLIMMORA_APP_PROGRAM_HELP_H
#define GLIMMORA_APP_PROGRAM_HELP_H

#include <string>
#include <vector>

// One mode or option: how it is written, and what it does in a few words.
struct HelpLine {
    std::string usage;
    std::string meaning;
};

// The lines of one host, under a heading that says when it runs.
struct HelpSection {
    std::string heading;
    std::vector<HelpLine> lines;
};

enum class InfoRequest {
    none,     // the program runs as the command line says otherwise
    help,     // exactly "--help" or "-h"
    version,  // exactly "--version"
};

// What the command line (without the program's name) asks for: information
// only when it is exactly one of those words.
InfoRequest readInfoRequest(const char* commandLine);

// The help: a usage line, then each section with one line for each of its
// modes and options, the meanings lined up in one column.
std::string helpText(const std::vector<HelpSection>& sections);

// "glimmora VERSION" and a newline.
std::string versionText(const char* version);

// The standalone program's section, and the section of --help and --version.
HelpSection standaloneHelp();
HelpSection informationHelp();

#endif
