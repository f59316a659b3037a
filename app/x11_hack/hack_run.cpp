#include "app/x11_hack/hack_run.h"

#include <cstdio>
#include <new>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/standalone_program.h"
#include "app/window_proc.h"
#include "app/x11_hack/hack_options.h"
#include "render/kaleidoscope.h"
#include "render/reflections.h"

namespace {

// The host stops a hack with SIGTERM (Ctrl+C gives SIGINT): the frame in
// hand ends, then the loop sees the quit.
BOOL WINAPI stopOnRequest(DWORD) {
    if (currentWindow && currentWindow->windowHandle) requestQuit(*currentWindow);
    keepRunning = 0;
    return TRUE;
}

// The saver window's handle: the window id, or the root window.
HWND hostWindow(const HackOptions& options) {
    if (!options.hasWindowId) return GetDesktopWindow();
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(options.windowId));
}

// Whether the host has asked the hack to stop: pending stop handlers run
// from PeekMessageA, as the message loop would run them.
bool stopRequested() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    return !keepRunning;
}

// The host's window may go at any moment: the hack's end. A host stops a
// hack with a signal and then takes its window away, and the hack may see
// the window gone before its signal handler has run: a stop request still
// waiting makes that end a stop.
bool hostWindowGone(GlWindow& window, void*) {
    if (!keepRunning) return true;
    if (IsWindow(window.windowHandle)) return false;
    stopRequested();
    return true;
}

int fail(const char* what, unsigned long id) {
    std::fprintf(stderr, "Error: %s 0x%lx\n", what, id);
    return 1;
}

// The host's window measured, taken over, drawn into until the end; the
// exit code.
int drawIntoHostWindow(GlWindow& window, const HackOptions& options) {
    const unsigned long id = options.hasWindowId ? options.windowId : 0;
    window.parent = hostWindow(options);
    RECT client = {0, 0, 0, 0};
    if (!GetClientRect(window.parent, &client)) return fail("there is no window", id);
    window.width = client.right - client.left;
    window.height = client.bottom - client.top;
    window.fullscreen = 0;
    if (!createGlWindow(window)) {
        // A host that stops the hack while it starts may take its window
        // away first: then the stop, not the missing window, is the end.
        if (stopRequested()) return 0;
        return fail("cannot draw with OpenGL into window", id);
    }
    FrameHost host;
    host.messagesOf = window.windowHandle;
    host.ended = hostWindowGone;
    const bool stopped = runSceneInWindow(window, options, host);
    if (!stopped) std::fprintf(stderr, "Error: window 0x%lx was destroyed\n", id);
    destroyGlWindow(window);
    return stopped ? 0 : 1;
}

int runHackWindow(GlWindow& window, const HackOptions& options) {
    for (const std::string& warning : options.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    if (!options.windowIdError.empty()) {
        std::fprintf(stderr, "Error: %s\n", options.windowIdError.c_str());
        return 1;
    }
    if (!registerWindowClass(*window.appInstance)) return 1;
    const int exitCode = drawIntoHostWindow(window, options);
    UnregisterClassA(window.appInstance->className, window.appInstance->instance);
    return exitCode;
}

}  // namespace

void applyHackOptions(Kaleidoscope& scene, const HackOptions& options) {
    applySceneSettings(scene, options);
}

int runHack(HINSTANCE instance, const HackOptions& options) {
    // The host's window gives the size, so there is no desktop to measure.
    AppInstance application;
    GlWindow window;
    startShell(ShellStart{instance, 0, 0, 0}, application, window);
    // First, so that a host stopping the hack while it starts gets exit code 0.
    SetConsoleCtrlHandler(stopOnRequest, TRUE);
    const int exitCode = runHackWindow(window, options);
    SetConsoleCtrlHandler(stopOnRequest, FALSE);
    currentWindow = nullptr;
    return exitCode;
}
