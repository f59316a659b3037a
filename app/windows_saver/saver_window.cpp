#include "app/windows_saver/saver_window.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/gl_window.h"
#include "app/frame_driver.h"
#include "render/kaleidoscope.h"

namespace {

const char* const saverClassName = "GlimmoraSaver";
const int saverColorBits = 32;
// String 1 of the resources: the name the system lists the saver by.
const UINT saverNameStringId = 1;
const char* const fallbackSaverName = "Glimmora";
const char* const noWindowCaption = "Error";
const char* const noWindowText = "Error Creating OpenGL Window";
const WPARAM systemCommandMask = 0xFFF0;

struct SaverRun;

// One window of the saver: the preview's, or full screen one per monitor.
// The window's user data points here.
struct SaverScreen {
    GlWindow window;  // handle, device and GL context, scene: what drawFrame takes
    SaverRun* run;
    bool windowGone;  // destroyed from outside, as when the preview's host closes
};

// Everything the saver's windows share.
struct SaverRun {
    std::vector<std::unique_ptr<SaverScreen>> screens;  // the primary monitor's first
    bool fullScreen;
    HWND parent;  // the preview's host; null in full screen
    POINT cursorAtStart;
    bool ending;
};

bool anyWindowGone(const SaverRun& run) {
    for (const auto& screen : run.screens)
        if (screen->windowGone) return true;
    return false;
}

bool isSaverWindow(const SaverRun& run, HWND windowHandle) {
    for (const auto& screen : run.screens)
        if (windowHandle && screen->window.windowHandle == windowHandle) return true;
    return false;
}

void endSaver(SaverRun& run) {
    if (run.ending) return;
    run.ending = true;
    PostQuitMessage(0);
}

bool cursorMovedFar(const SaverRun& run) {
    POINT now;
    if (!GetCursorPos(&now)) return false;
    return std::abs(now.x - run.cursorAtStart.x) > saverMouseSlack ||
           std::abs(now.y - run.cursorAtStart.y) > saverMouseSlack;
}

// The full screen's rules for ending; true when the message was taken.
bool fullScreenMessage(SaverRun& run, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_CLOSE:
        endSaver(run);
        return true;
    case WM_MOUSEMOVE:
        if (cursorMovedFar(run)) endSaver(run);
        return true;
    case WM_ACTIVATE:
        // The activation passing to the saver's window on another monitor
        // is no reason to end.
        if (LOWORD(wParam) == WA_INACTIVE && !isSaverWindow(run, reinterpret_cast<HWND>(lParam)))
            endSaver(run);
        return false;
    case WM_ACTIVATEAPP:
        if (!wParam) endSaver(run);
        return false;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        result = TRUE;
        return true;
    case WM_SYSCOMMAND: {
        const WPARAM command = wParam & systemCommandMask;
        return command == SC_SCREENSAVE || command == SC_CLOSE;
    }
    default:
        return false;
    }
}

LRESULT CALLBACK saverWindowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam) {
    SaverScreen* screen = windowRecord<SaverScreen>(windowHandle, message, lParam);
    if (!screen) return DefWindowProcA(windowHandle, message, wParam, lParam);
    SaverRun& run = *screen->run;
    switch (message) {
    case WM_SIZE:
        if (screen->window.scene) {
            // The scene's projection belongs to its own window's context.
            if (run.screens.size() > 1 && screen->window.glContext)
                wglMakeCurrent(screen->window.deviceContext, screen->window.glContext);
            screen->window.scene->reshape(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;  // every frame covers the whole window
    case WM_PAINT:
        ValidateRect(windowHandle, nullptr);  // the loop draws the frames
        return 0;
    case WM_DESTROY:
        if (!run.ending) screen->windowGone = true;
        endSaver(run);
        return 0;
    default:
        break;
    }
    LRESULT result = 0;
    if (run.fullScreen && fullScreenMessage(run, message, wParam, lParam, result)) return result;
    return DefWindowProcA(windowHandle, message, wParam, lParam);
}

bool registerSaverClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = saverWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = saverClassName;
    return RegisterClassExA(&windowClass) != 0;
}

// A window of the saver with its device context and GL context, and a
// scene with the settings; false with nothing of them left on failure.
bool openSaverWindow(SaverRun& run, HINSTANCE instance, DWORD exStyle, DWORD style,
                     const RECT& area, const SaverSettings& settings) {
    char title[128];
    if (LoadStringA(instance, saverNameStringId, title, sizeof title) <= 0) {
        lstrcpynA(title, fallbackSaverName, sizeof title);
    }
    std::unique_ptr<SaverScreen> made(new (std::nothrow) SaverScreen{});
    if (!made) return false;
    SaverScreen& screen = *made;
    screen.run = &run;
    run.screens.push_back(std::move(made));
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    GlWindow& window = screen.window;
    window.colorBits = saverColorBits;
    window.width = width;
    window.height = height;
    window.windowHandle =
        CreateWindowExA(exStyle, saverClassName, title, style, area.left, area.top, width, height,
                        run.parent, nullptr, instance, &screen);
    if (!window.windowHandle || !attachDeviceAndGlContext(window)) return false;
    window.scene = new (std::nothrow) Kaleidoscope(width > 0 ? width : 1, height > 0 ? height : 1);
    if (window.scene) window.scene->mirrorsOff = !settings.useMirrors;
    window.visible = 1;
    return true;
}

// Keeps the preview at its host's client size; false once either is gone.
bool followParent(SaverRun& run) {
    HWND own = run.screens.front()->window.windowHandle;
    if (anyWindowGone(run) || !IsWindow(run.parent) || !IsWindow(own)) return false;
    RECT host;
    RECT ownArea;
    if (!GetClientRect(run.parent, &host) || !GetClientRect(own, &ownArea)) return false;
    if (host.right != ownArea.right || host.bottom != ownArea.bottom) {
        SetWindowPos(own, nullptr, 0, 0, host.right, host.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

// The saver ends with PostQuitMessage, a message of the thread; on its own
// terms when a window of it was destroyed from outside or, for the preview,
// when the host's window has gone.
bool saverEnded(GlWindow&, void* context) {
    SaverRun& run = *static_cast<SaverRun*>(context);
    return anyWindowGone(run) || (!run.fullScreen && !followParent(run));
}

void runSaverFrames(SaverRun& run) {
    FrameHost host;
    host.ended = saverEnded;
    host.context = &run;
    std::vector<GlWindow*> windows;
    for (const auto& screen : run.screens) windows.push_back(&screen->window);
    runFrameLoop(windows, host);
}

// Releases each scene while its context is still usable, then the context.
// The windows are destroyed, except where the full-screen saver has ended:
// those are left to the end of the process, which removes them at once,
// where destroying them first would hide them and wait for the window
// manager (up to 2 s under Wine's X11 driver, with no window manager at all).
void closeSaver(SaverRun& run, HINSTANCE instance) {
    currentWindow = nullptr;
    const bool leftToProcessEnd = run.fullScreen && run.ending;
    for (const auto& screen : run.screens) {
        GlWindow& window = screen->window;
        if (screen->windowGone) {
            // The window went first: no drawable is left for the context.
            wglMakeCurrent(nullptr, nullptr);
            window.windowHandle = nullptr;
        } else if (window.glContext) {
            wglMakeCurrent(window.deviceContext, window.glContext);
        }
        delete window.scene;
        window.scene = nullptr;
        if (leftToProcessEnd && window.windowHandle)
            releaseGlContext(window);
        else
            destroyGlWindow(window);
    }
    if (!leftToProcessEnd) UnregisterClassA(saverClassName, instance);
    if (run.fullScreen) ShowCursor(TRUE);
}

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    auto& rects = *reinterpret_cast<std::vector<RECT>*>(list);
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        rects.insert(rects.begin(), info.rcMonitor);
    else
        rects.push_back(info.rcMonitor);
    return TRUE;
}

// Every monitor's rectangle in the virtual screen, the primary monitor's
// first; the whole virtual screen when the system lists none.
std::vector<RECT> monitorRects() {
    std::vector<RECT> rects;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&rects));
    if (rects.empty()) {
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        rects.push_back(RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             top + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
    }
    return rects;
}

// The windows made so far go first, so that none covers the message.
int failWithoutWindow(SaverRun& run, HINSTANCE instance) {
    closeSaver(run, instance);
    MessageBoxA(nullptr, noWindowText, noWindowCaption, MB_OK | MB_ICONWARNING);
    return 1;
}

}  // namespace

int runFullScreenSaver(HINSTANCE instance, const SaverSettings& settings) {
    SaverRun run = {};
    run.fullScreen = true;
    if (!GetCursorPos(&run.cursorAtStart)) run.cursorAtStart = POINT{0, 0};
    ShowCursor(FALSE);
    if (!registerSaverClass(instance)) return failWithoutWindow(run, instance);
    for (const RECT& monitor : monitorRects()) {
        if (!openSaverWindow(run, instance, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                             WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, monitor, settings)) {
            return failWithoutWindow(run, instance);
        }
    }
    currentWindow = &run.screens.front()->window;
    // The others are shown without taking the activation, which then goes to
    // the primary monitor's window, and the keys with it.
    for (size_t index = run.screens.size(); index-- > 1;)
        ShowWindow(run.screens[index]->window.windowHandle, SW_SHOWNOACTIVATE);
    const HWND primary = run.screens.front()->window.windowHandle;
    ShowWindow(primary, SW_SHOWNORMAL);
    SetForegroundWindow(primary);
    SetFocus(primary);
    runSaverFrames(run);
    closeSaver(run, instance);
    return 0;
}

int runPreviewSaver(HINSTANCE instance, HWND parent, const SaverSettings& settings) {
    if (!IsWindow(parent)) return 0;
    SaverRun run = {};
    run.fullScreen = false;
    run.parent = parent;
    RECT area = {0, 0, 0, 0};
    GetClientRect(parent, &area);
    if (!registerSaverClass(instance) ||
        !openSaverWindow(run, instance, 0, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, area,
                         settings)) {
        // A host that closed while we started is no reason for a message.
        if (!IsWindow(parent)) {
            closeSaver(run, instance);
            return 0;
        }
        return failWithoutWindow(run, instance);
    }
    currentWindow = &run.screens.front()->window;
    ShowWindow(currentWindow->windowHandle, SW_SHOWNA);
    runSaverFrames(run);
    closeSaver(run, instance);
    return 0;
}
