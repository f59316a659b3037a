/*
 * Prepares the application record, the window record and the process-wide flags that a run of
 * windows starts from, using the desktop's size for the first window.
 */
#include "app/shell_start.h"

#include "app/app_state.h"
#include "app/gl_window.h"
#include "assets/mask_image.h"

namespace {

const char* const windowClassName = "OpenGL";
const char* const windowTitle = "Glimmora";
const int colorBits = 32;

}  // namespace

ShellStart programShellStart(HINSTANCE instance) {
    RECT desktop = {0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &desktop);
    return ShellStart{instance, desktop.right - desktop.left, desktop.bottom - desktop.top, 1};
}

void startShell(const ShellStart& start, AppInstance& application, GlWindow& window) {
    currentWindow = &window;
    programInstance = start.instance;
    application.instance = start.instance;
    application.className = windowClassName;
    // Clears anything left from an earlier run, so it has to come before the fields are filled in;
    // currentWindow keeps pointing at the same record.
    window = GlWindow{};
    window.width = start.desktopWidth;
    window.height = start.desktopHeight;
    window.appInstance = &application;
    window.title = windowTitle;
    window.colorBits = colorBits;
    window.fullscreen = start.fullscreen;
    keepRunning = 1;
    fullscreenMode = window.fullscreen;
    showStats = false;
}
