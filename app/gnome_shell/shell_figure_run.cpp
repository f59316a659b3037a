#include "app/gnome_shell/shell_figure_run.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include <process_end.h>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "app/gnome_shell/shell_figure_options.h"
#include "app/shell_start.h"
#include "app/window_proc.h"
#include "render/kaleidoscope.h"

namespace {

// The extension stops a figure with SIGTERM (Ctrl+C gives SIGINT): the frame
// in hand ends, then the loop sees the quit.
BOOL WINAPI stopOnRequest(DWORD) {
    if (currentWindow && currentWindow->windowHandle) requestQuit(*currentWindow);
    keepRunning = 0;
    return TRUE;
}

// Keys never act: the window is the desktop's background, and a key that
// reaches it while the shell has not yet minimised it (Escape above all)
// must not end it. Minimising does not stop the frames either: the shell
// shows the minimised window through its clones.
LRESULT CALLBACK figureWindowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam) {
    GlWindow* window = windowRecord<GlWindow>(windowHandle, message, lParam);
    if (!window) return DefWindowProcA(windowHandle, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
            window->width = LOWORD(lParam);
            window->height = HIWORD(lParam);
            if (window->scene) window->scene->reshape(window->width, window->height);
        }
        return 0;
    case WM_CLOSE:
        requestQuit(*window);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCOMMAND:
        return 0;
    default:
        return DefWindowProcA(windowHandle, message, wParam, lParam);
    }
}

// How often the watch looks whether the shell is still there.
const auto starterCheckInterval = std::chrono::milliseconds(100);

// The shell started the figure and is its compositor: once the shell has
// gone the process is another's child. SDL's Wayland connection reports
// nothing then, and SDL itself may be spinning in a wait for the compositor
// (a window shown before its first configure), where no frame loop ever
// looks: a thread of its own watches the parent and ends the process.
// The extension stops a figure no one can see (SIGSTOP), and a stopped
// process watches nothing: the shell's death continues it, so that it sees
// the shell gone and ends as a running one does.
void watchStarter(pid_t starter, int monitor) {
    prctl(PR_SET_PDEATHSIG, SIGCONT);
    std::thread([starter, monitor]() {
        while (getppid() == starter) std::this_thread::sleep_for(starterCheckInterval);
        // Its Wayland connection may see the shell gone at the same time:
        // one of the two writes its line.
        char line[96];
        std::snprintf(line, sizeof line,
                      "Error: the shell that started the figure of monitor %d has gone away",
                      monitor);
        platform::endProcessWithError(line);
    }).detach();
}

bool registerFigureClass(const AppInstance& application) {
    WNDCLASSEXA windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = figureWindowProc;
    windowClass.hInstance = application.instance;
    windowClass.lpszClassName = application.className;
    return RegisterClassExA(&windowClass) != 0;
}

// A tool window is never the compositor's full screen, whatever its size,
// and showing it does not ask for the keyboard's focus.
bool openFigureWindow(GlWindow& window) {
    window.windowHandle =
        CreateWindowExA(WS_EX_TOOLWINDOW, window.appInstance->className, window.title,
                        WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, window.width,
                        window.height, nullptr, nullptr, window.appInstance->instance, &window);
    if (!window.windowHandle || !attachDeviceAndGlContext(window)) return false;
    ShowWindow(window.windowHandle, SW_SHOWNOACTIVATE);
    window.visible = 1;
    return true;
}

// Each figure draws its own pattern: the scene seeds itself from the
// calendar second, and figures the shell starts in the same second would
// all look alike without the monitor's number added.
SceneOptions figureSceneOptions(int monitor) {
    SceneOptions options;
    const auto calendarSeconds = options.time.calendarSeconds;
    options.time.calendarSeconds = [calendarSeconds, monitor]() {
        return calendarSeconds() + monitor;
    };
    return options;
}

int drawFigure(GlWindow& window, const ShellFigureOptions& options) {
    if (!openFigureWindow(window)) {
        std::fprintf(stderr, "Error: cannot open an OpenGL window of %dx%d\n", options.width,
                     options.height);
        return 1;
    }
    RECT client = {0, 0, 0, 0};
    if (GetClientRect(window.windowHandle, &client)) {
        window.width = client.right - client.left;
        window.height = client.bottom - client.top;
    }
    window.scene = new (std::nothrow)
        Kaleidoscope(window.width, window.height, figureSceneOptions(options.monitor));
    if (window.scene) applySceneSettings(*window.scene, options);
    FrameHost host;
    host.messagesOf = window.windowHandle;
    runFrameLoop(window, host);
    delete window.scene;
    window.scene = nullptr;
    destroyGlWindow(window);
    return 0;
}

}  // namespace

int runShellFigure(HINSTANCE instance, const ShellFigureOptions& options) {
    for (const std::string& warning : options.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    if (!options.error.empty()) {
        std::fprintf(stderr, "Error: %s\n", options.error.c_str());
        return 1;
    }
    AppInstance application;
    GlWindow window;
    startShell(ShellStart{instance, options.width, options.height, 0}, application, window);
    const std::string title = shellFigureTitle(options.monitor);
    window.title = title.c_str();
    watchStarter(getppid(), options.monitor);
    SetConsoleCtrlHandler(stopOnRequest, TRUE);
    int exitCode = 1;
    if (registerFigureClass(application)) {
        exitCode = drawFigure(window, options);
        UnregisterClassA(application.className, application.instance);
    } else {
        std::fprintf(stderr, "Error: cannot register the figure's window class\n");
    }
    SetConsoleCtrlHandler(stopOnRequest, FALSE);
    currentWindow = nullptr;
    return exitCode;
}
