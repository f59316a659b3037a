// The command line of a figure drawn for the GNOME Shell extension: one
// window per monitor, which the extension starts, sizes, keeps out of the
// shell's lists and shows as the monitor's background and screen saver.
//
//   --shell-figure N      the mode: the figure of monitor N (0, 1, ...), which
//                         the window's title names
//   --size WIDTHxHEIGHT   the window's client size in pixels (the monitor's)
//   the scene's options   --mirrors, --glow, --reflections N and their
//                         negations (app/scene_settings.h)
//
// The mode cannot draw without its monitor and size: a missing or bad value
// of either is an error. Anything else not understood leaves a warning and
// the figure runs on, as the other hosts do.
#ifndef GLIMMORA_APP_GNOME_SHELL_SHELL_FIGURE_OPTIONS_H
#define GLIMMORA_APP_GNOME_SHELL_SHELL_FIGURE_OPTIONS_H

#include <string>

#include "app/scene_settings.h"

struct ShellFigureOptions : SceneSettings {
    // --shell-figure was given: the program draws a figure for the shell.
    bool shellMode = false;
    int monitor = 0;
    int width = 0;
    int height = 0;
    // Set when the monitor or the size is missing or bad: one line saying
    // which, and the figure does not start.
    std::string error;
};

// Reads the command line (without the program's name). Without
// --shell-figure the result has shellMode false and nothing else read.
ShellFigureOptions parseShellFigureOptions(const char* commandLine);

// The window's title: it names the monitor, which is how the extension tells
// its windows apart.
std::string shellFigureTitle(int monitor);

// The help's section for the shell's figures.
HelpSection shellFigureHelp();

#endif
