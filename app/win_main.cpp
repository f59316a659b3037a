// The program's entry: one window class, then one window after another until
// the user quits.
#include <windows.h>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/main_loop.h"
#include "assets/mask_image.h"
#ifdef _WIN32
#include "app/saver/screen_saver.h"
#endif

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
#ifdef _WIN32
    // Copied or renamed to a ".scr", the program is a screen saver.
    if (runsAsScreenSaver(instance)) return runScreenSaver(instance, commandLine);
#else
    (void)commandLine;
#endif
    currentWindow = &glWindow;
    programInstance = instance;
    application.instance = instance;
    application.className = windowClassName;
    glWindow = GlWindow{};
    measureDesktop(glWindow);
    glWindow.appInstance = &application;
    glWindow.title = windowTitle;
    glWindow.colorBits = colorBits;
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
