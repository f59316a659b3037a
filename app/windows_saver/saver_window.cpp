#include "app/windows_saver/saver_window.h"

#include <cstdlib>
#include <new>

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

// Everything one saver window needs; the window's user data points here.
struct SaverRun {
    GlWindow window;  // handle, device and GL context, scene: what drawFrame takes
    bool fullScreen;
    HWND parent;  // the preview's host; null in full screen
    POINT cursorAtStart;
    bool ending;
    bool windowGone;  // destroyed from outside, as when the preview's host closes
};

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
bool fullScreenMessage(SaverRun& run, UINT message, WPARAM wParam, LRESULT& result) {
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
        if (LOWORD(wParam) == WA_INACTIVE) endSaver(run);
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
    SaverRun* run = windowRecord<SaverRun>(windowHandle, message, lParam);
    if (!run) return DefWindowProcA(windowHandle, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        if (run->window.scene) run->window.scene->reshape(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;  // every frame covers the whole window
    case WM_PAINT:
        ValidateRect(windowHandle, nullptr);  // the loop draws the frames
        return 0;
    case WM_DESTROY:
        if (!run->ending) run->windowGone = true;
        endSaver(*run);
        return 0;
    default:
        break;
    }
    LRESULT result = 0;
    if (run->fullScreen && fullScreenMessage(*run, message, wParam, result)) return result;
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

// The window, its device context and GL context, and a scene with the
// settings; false with nothing of them left on failure.
bool openSaverWindow(SaverRun& run, HINSTANCE instance, DWORD exStyle, DWORD style,
                     const RECT& area, const SaverSettings& settings) {
    char title[128];
    if (LoadStringA(instance, saverNameStringId, title, sizeof title) <= 0) {
        lstrcpynA(title, fallbackSaverName, sizeof title);
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    GlWindow& window = run.window;
    window.colorBits = saverColorBits;
    window.width = width;
    window.height = height;
    window.windowHandle =
        CreateWindowExA(exStyle, saverClassName, title, style, area.left, area.top, width, height,
                        run.parent, nullptr, instance, &run);
    if (!window.windowHandle || !attachDeviceAndGlContext(window)) return false;
    window.scene = new (std::nothrow) Kaleidoscope(width > 0 ? width : 1, height > 0 ? height : 1);
    if (window.scene) window.scene->mirrorsOff = !settings.useMirrors;
    window.visible = 1;
    return true;
}

// Keeps the preview at its host's client size; false once either is gone.
bool followParent(SaverRun& run) {
    if (run.windowGone || !IsWindow(run.parent) || !IsWindow(run.window.windowHandle)) return false;
    RECT host;
    RECT own;
    if (!GetClientRect(run.parent, &host) || !GetClientRect(run.window.windowHandle, &own))
        return false;
    if (host.right != own.right || host.bottom != own.bottom) {
        SetWindowPos(run.window.windowHandle, nullptr, 0, 0, host.right, host.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

// The saver ends with PostQuitMessage, a message of the thread; on its own
// terms when its window was destroyed from outside or, for the preview,
// when the host's window has gone.
bool saverEnded(GlWindow&, void* context) {
    SaverRun& run = *static_cast<SaverRun*>(context);
    return run.windowGone || (!run.fullScreen && !followParent(run));
}

void runSaverFrames(SaverRun& run) {
    FrameHost host;
    host.ended = saverEnded;
    host.context = &run;
    runFrameLoop(run.window, host);
}

// Releases the scene while its context is still usable, then the context.
// The preview's window is destroyed; the full-screen window is left to the
// end of the process, which removes it at once, where destroying it first
// would hide it and wait for the window manager (up to 2 s under Wine's X11
// driver, with no window manager at all).
void closeSaver(SaverRun& run, HINSTANCE instance) {
    GlWindow& window = run.window;
    if (run.windowGone) {
        // The window went first: no drawable is left for the context.
        wglMakeCurrent(nullptr, nullptr);
        window.windowHandle = nullptr;
    }
    delete window.scene;
    window.scene = nullptr;
    currentWindow = nullptr;
    if (run.fullScreen && window.windowHandle) {
        releaseGlContext(window);
        ShowCursor(TRUE);
        return;
    }
    destroyGlWindow(window);
    UnregisterClassA(saverClassName, instance);
}

int failWithoutWindow(SaverRun& run, HINSTANCE instance) {
    MessageBoxA(nullptr, noWindowText, noWindowCaption, MB_OK | MB_ICONWARNING);
    closeSaver(run, instance);
    return 1;
}

}  // namespace

int runFullScreenSaver(HINSTANCE instance, const SaverSettings& settings) {
    SaverRun run = {};
    run.fullScreen = true;
    // destroyGlWindow shows the cursor again for a full-screen record.
    run.window.fullscreen = 1;
    if (!GetCursorPos(&run.cursorAtStart)) run.cursorAtStart = POINT{0, 0};
    currentWindow = &run.window;
    ShowCursor(FALSE);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    if (!registerSaverClass(instance) ||
        !openSaverWindow(run, instance, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                         WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, screen, settings)) {
        return failWithoutWindow(run, instance);
    }
    ShowWindow(run.window.windowHandle, SW_SHOWNORMAL);
    SetForegroundWindow(run.window.windowHandle);
    SetFocus(run.window.windowHandle);
    runSaverFrames(run);
    closeSaver(run, instance);
    return 0;
}

int runPreviewSaver(HINSTANCE instance, HWND parent, const SaverSettings& settings) {
    if (!IsWindow(parent)) return 0;
    SaverRun run = {};
    run.fullScreen = false;
    run.parent = parent;
    currentWindow = &run.window;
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
    ShowWindow(run.window.windowHandle, SW_SHOWNA);
    runSaverFrames(run);
    closeSaver(run, instance);
    return 0;
}
