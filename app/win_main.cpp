// The program's entry: one window class, then one window after another until
// the user quits.
#include <windows.h>

#include "app/gl_window.h"
#include "app/main_loop.h"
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
    // Copied or renamed to a ".scr", the program is a screen saver.
    if (runsAsScreenSaver(instance)) return runScreenSaver(instance, commandLine);
#else
    (void)commandLine;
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
