/*
 * Runs the program as a series of windows that share one window record and one window class. Each
 * pass opens a window with its scene and font, hands it to the frame loop and tears it down;
 * keepRunning then decides whether another pass follows. currentWindow points at a local record,
 * so it is cleared before runStandaloneProgram returns.
 */
#include "app/standalone_program.h"

#include <cstring>
#include <new>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/text_overlay.h"
#include "app/window_proc.h"
#include "render/kaleidoscope.h"

namespace {

const char* const errorCaption = "Error";
const UINT errorStyle = MB_OK | MB_ICONWARNING;

}  // namespace

int runStandaloneProgram(HINSTANCE instance) {
    // Both records outlive every window of the run.
    AppInstance application;
    GlWindow window;
    startShell(programShellStart(instance), application, window);
    if (!registerWindowClass(application)) {
        MessageBoxA(nullptr, "Error Registering Window Class!", errorCaption, errorStyle);
        currentWindow = nullptr;
        return -1;
    }
    while (runWindowPass(window)) {
    }
    UnregisterClassA(application.className, application.instance);
    currentWindow = nullptr;
    return 0;
}

bool registerWindowClass(const AppInstance& application) {
    WNDCLASSEXA windowClass;
    // Fields not set below, such as the icons and extra byte counts, must be zero for
    // RegisterClassExA.
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    // CS_OWNDC gives each window a device context of its own for its whole life, which the OpenGL
    // context can stay bound to.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = application.instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_APPWORKSPACE));
    windowClass.lpszClassName = application.className;
    if (!RegisterClassExA(&windowClass)) {
        MessageBoxA(nullptr, "RegisterClassEx Failed!", errorCaption, errorStyle);
        return false;
    }
    return true;
}

bool openProgramWindow(GlWindow& window, const SceneOptions& options) {
    // Copied on each pass, so a mode changed while one window runs takes effect in the next.
    window.fullscreen = fullscreenMode;
    if (!createGlWindow(window)) return false;
    window.scene = new (std::nothrow)
        Kaleidoscope(requestedClientWidth(window), requestedClientHeight(window), options);
    // BitmapFont reads currentWindow's device context and creates display lists, so the window has
    // to exist first.
    overlayFont = new (std::nothrow) BitmapFont(overlayFaceName, overlayPoints, FW_NORMAL);
    return true;
}

// The scene's tile field and the font's display lists live in the window's
// context, which is still current here; releasing them keeps repeated
// toggles from piling up scenes and fonts.
void closeProgramWindow(GlWindow& window) {
    delete window.scene;
    window.scene = nullptr;
    delete overlayFont;
    overlayFont = nullptr;
    destroyGlWindow(window);
}

bool runWindowPass(GlWindow& window) {
    if (!openProgramWindow(window, SceneOptions())) {
        MessageBoxA(nullptr, "Error Creating OpenGL Window", errorCaption, errorStyle);
        keepRunning = 0;
        return false;
    }
    // Quit and toggle requests post WM_QUIT to the window itself.
    FrameHost host;
    host.messagesOf = window.windowHandle;
    runFrameLoop(window, host);
    closeProgramWindow(window);
    return keepRunning != 0;
}
