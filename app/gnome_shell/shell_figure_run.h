// The program as the GNOME Shell extension's figure on one monitor: a
// borderless window of the size given, which takes no keys and is never the
// compositor's full screen; the extension sizes it, minimises it and shows
// it through clones in the shell's backgrounds and its screen saver.
#ifndef GLIMMORA_APP_GNOME_SHELL_SHELL_FIGURE_RUN_H
#define GLIMMORA_APP_GNOME_SHELL_SHELL_FIGURE_RUN_H

#include <windows.h>

struct ShellFigureOptions;

// Runs the figure and returns the process exit code: 0 when stopped by
// SIGTERM or SIGINT (the extension's way) or closed by the compositor; 1
// with one "Error: ..." line when the options name no monitor or size, when
// it cannot draw, or when the shell that started it (the compositor) has
// gone away. The options' warnings come first, one line each.
int runShellFigure(HINSTANCE instance, const ShellFigureOptions& options);

#endif
