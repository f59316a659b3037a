#include "app/saver_mode.h"

#include <cstdio>
#include <new>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/hack_options.h"
#include "app/main_loop.h"
#include "app/window_proc.h"
#include "render/kaleidoscope.h"

namespace {

const float fullCircle = 360.0f;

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

// Like the standalone loop, but ends (false) when the window has gone with
// its host; nothing here waits for messages, since the host's window is
// never minimised.
bool runSaverLoop(GlWindow& window) {
    MSG message;
    for (;;) {
        if (!keepRunning) return true;  // stopped before the window could take the quit
        if (PeekMessageA(&message, window.windowHandle, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return true;
            DispatchMessageA(&message);
        } else if (!IsWindow(window.windowHandle)) {
            return !keepRunning;  // a stop request and the host's end can cross
        } else if (window.visible) {
            drawFrame(window);
        } else {
            WaitMessage();
        }
    }
}

// Whether the host has asked the hack to stop: pending stop handlers run
// from PeekMessageA, as the message loop would run them.
bool stopRequested() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    return !keepRunning;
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
    // The host may have resized its window since it was measured.
    if (GetClientRect(window.windowHandle, &client)) {
        window.width = client.right - client.left;
        window.height = client.bottom - client.top;
    }
    window.scene = new (std::nothrow) Kaleidoscope(window.width, window.height);
    if (window.scene) applyHackOptions(*window.scene, options);
    const bool stopped = runSaverLoop(window);
    if (!stopped) std::fprintf(stderr, "Error: window 0x%lx was destroyed\n", id);
    delete window.scene;
    window.scene = nullptr;
    destroyGlWindow(window);
    return stopped ? 0 : 1;
}

int runSaverWindow(GlWindow& window, const HackOptions& options) {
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
    if (scene.mirrorsOff == options.mirrors) scene.toggleMirrors();
    if (scene.glowOff == options.glow) scene.toggleGlow();
    scene.nbrReflections = options.reflections;
    scene.wedgeAngle = fullCircle / options.reflections;
}

int runSaver(GlWindow& window, const HackOptions& options) {
    // First, so that a host stopping the hack while it starts gets exit code 0.
    SetConsoleCtrlHandler(stopOnRequest, TRUE);
    keepRunning = 1;
    const int exitCode = runSaverWindow(window, options);
    SetConsoleCtrlHandler(stopOnRequest, FALSE);
    return exitCode;
}
