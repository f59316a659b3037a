// The program as a Windows screen saver: when its module's file name ends in
// ".scr", WinMain hands the command line over here instead of opening the
// kaleidoscope's own window.
#ifndef GLIMMORA_APP_WINDOWS_SAVER_SAVER_ENTRY_H
#define GLIMMORA_APP_WINDOWS_SAVER_SAVER_ENTRY_H

#include <windows.h>

// True when the module instance was loaded from a ".scr" file.
bool runsAsScreenSaver(HINSTANCE instance);

// Carries out the command line (without the program's name) and returns the
// process exit code: settings dialog, full screen or preview with the stored
// settings (read afresh here), nothing for the password request. A command
// line that makes no sense gets a message box with the saver's dialog
// caption and exit code 1; a preview host that is no window, exit code 0
// without a message.
int runScreenSaver(HINSTANCE instance, const char* commandLine);

#endif
