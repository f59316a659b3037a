// The program's entry: one window class, then one window after another until
// the user quits; or, run as a screen-saver hack, the one window the host
// gives it.
#include <windows.h>

#include <cstdlib>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/hack_options.h"
#include "app/main_loop.h"
#include "app/saver_mode.h"
#include "assets/mask_image.h"

namespace {

const char* const windowClassName = "OpenGL";
const char* const windowTitle = "Glimmora";
const int colorBits = 32;

AppInstance application;
GlWindow glWindow;

void measureDesktop(GlWindow& window) {
    RECT desktop = {0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &desktop);
    window.width = desktop.right - desktop.left;
    window.height = desktop.bottom - desktop.top;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const HackOptions hack = parseHackOptions(commandLine, std::getenv("XSCREENSAVER_WINDOW"));
    currentWindow = &glWindow;
    programInstance = instance;
    application.instance = instance;
    application.className = windowClassName;
    glWindow = GlWindow{};
    glWindow.appInstance = &application;
    glWindow.title = windowTitle;
    glWindow.colorBits = colorBits;
    if (hack.saverMode) return runSaver(glWindow, hack);

    measureDesktop(glWindow);
    glWindow.fullscreen = 1;
    if (!registerWindowClass(application)) {
        MessageBoxA(nullptr, "Error Registering Window Class!", "Error", MB_OK | MB_ICONWARNING);
        return -1;
    }
    keepRunning = 1;
    fullscreenMode = glWindow.fullscreen;
    while (runWindowPass(glWindow)) {
    }
    UnregisterClassA(application.className, application.instance);
    return 0;
}
