// The command line of the program run as a screen saver: which of the saver's
// modes the system asks for, and the window it names. Pure text handling, the
// same on every platform.
#ifndef GLIMMORA_APP_WINDOWS_SAVER_SAVER_COMMAND_H
#define GLIMMORA_APP_WINDOWS_SAVER_SAVER_COMMAND_H

#include <cstdint>
#include <string>

enum class SaverMode {
    settings,    // "/c", "/c:<window>" or no argument: the settings dialog
    fullScreen,  // "/s": run over every monitor until the user moves
    preview,     // "/p <window>": draw inside that window
    password,    // "/a <window>": the old password request; nothing to do
    invalid,     // anything else; `problem` says what was wrong
};

struct SaverCommand {
    SaverMode mode = SaverMode::invalid;
    // The window handle given after the option, as its decimal number.
    bool hasWindow = false;
    std::uintptr_t window = 0;
    // For SaverMode::invalid: one sentence for the user, naming the argument.
    std::string problem;
};

// Reads the arguments (without the program's own name). Options are one
// letter, in either case, after '/' or '-'; a window handle follows after ':'
// or white space, in decimal. "/p" needs a handle; "/c" and "/a" may go
// without. Anything after the option and its handle is refused, as are
// handles that are not a plain decimal number or do not fit a handle.
// A null command line is treated as an empty one.
SaverCommand parseSaverCommand(const char* commandLine);

// True when the module's file name ends in ".scr" (in any case): the program
// then runs as a screen saver. A null path is not one.
bool isScreenSaverPath(const char* modulePath);

#endif
