// The command line of the program as a screen-saver hack: whether it runs
// as one, which window it draws into, and the settings it starts the scene
// with. Options follow the X screen-saver conventions: one or two leading
// dashes, the value as the next word or after '='.
//
//   --root                  draw into the saver window named by the
//                           environment (or the root window without one)
//   --window-id ID          draw into window ID (hex with 0x, or decimal)
//   --mirrors, --glow, --reflections N and their negations: the scene's
//                           options (app/scene_settings.h)
//   -fps, -window, -visual V  accepted and ignored
//
// A bad option or value leaves a warning naming it and the value used
// instead, and the saver runs on (a hack that ends leaves the user a black
// screen); only a window id that is none leaves it nowhere to draw, and so
// does a Wayland saver's embedding token in the saver-window variable.
#ifndef GLIMMORA_APP_X11_HACK_HACK_OPTIONS_H
#define GLIMMORA_APP_X11_HACK_HACK_OPTIONS_H

#include <string>
#include <vector>

#include "app/scene_settings.h"

struct HackOptions : SceneSettings {
    // The program runs as a hack: the environment names a saver window, or
    // the command line holds --root or --window-id.
    bool saverMode = false;
    // Where to draw: a window id, or (hasWindowId false) the root window.
    bool hasWindowId = false;
    unsigned long windowId = 0;
    // Set when --window-id was given but its value is no window id; the
    // program has nowhere to draw unless the environment names a window.
    std::string windowIdError;
};

// Splits a Win32 command line into words: blanks separate them, double
// quotes group them, and a backslash before a quote makes it literal.
std::vector<std::string> splitCommandLine(const char* commandLine);

// Reads the command line (without the program's name) and the value of the
// saver-window variable (null when it is not set). With neither a saver
// window nor --root/--window-id the result is the standalone program's:
// saverMode false and nothing else read.
HackOptions parseHackOptions(const char* commandLine, const char* saverWindowVariable);

// A window id in hex (0x...) or decimal; false for anything else, zero
// included.
bool parseWindowId(const std::string& text, unsigned long& id);

struct HelpSection;
// The hack's section of the program's help: one line for each option above.
HelpSection hackHelp();

#endif
