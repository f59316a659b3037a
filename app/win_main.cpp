// The program's entry: one window class, then one window after another until
// the user quits; or, run as a screen-saver hack, the one window the host
// gives it.
#include <windows.h>

#include <cstdlib>

#include "app/gl_window.h"
#include "app/hack_options.h"
#include "app/main_loop.h"
#include "app/saver_mode.h"
#include "app/shell_start.h"
#ifdef _WIN32
#include "app/saver/screen_saver.h"
#endif

namespace {

AppInstance application;
GlWindow glWindow;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
#ifdef _WIN32
    // Copied or renamed to a ".scr", the program is a Windows screen saver.
    if (runsAsScreenSaver(instance)) return runScreenSaver(instance, commandLine);
#else
    // Given a window by an X screen-saver host, or told to draw on the root
    // window, the program is a screen-saver hack; the host's window gives
    // the size, so there is no desktop to measure.
    const HackOptions hack = parseHackOptions(commandLine, std::getenv("XSCREENSAVER_WINDOW"));
    if (hack.saverMode) {
        startShell(ShellStart{instance, 0, 0, 0}, application, glWindow);
        return runSaver(glWindow, hack);
    }
#endif
    startShell(programShellStart(instance), application, glWindow);
    if (!registerWindowClass(application)) {
        MessageBoxA(nullptr, "Error Registering Window Class!", "Error", MB_OK | MB_ICONWARNING);
        return -1;
    }
    while (runWindowPass(glWindow)) {
    }
    UnregisterClassA(application.className, application.instance);
    return 0;
}
