// The Win32 subset in a browser: every window is the page's one canvas,
// sized to the browser window at the device's pixels; the queue holds what
// the page's events posted; a GL context is a WebGL 2 context of the canvas
// with the fixed-function state that the OpenGL calls work on. Keys arrive
// as WM_KEYDOWN, resizes and the tab's visibility as WM_SIZE (a hidden tab
// is a minimised window). F1 asks the browser for full screen or out of it
// at the key itself, the one moment the browser allows it.
#include <windows.h>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/web/web_gl.h"

struct HWND__ {
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    DWORD style = 0;
    HDC__* deviceContext = nullptr;
};

struct HGLRC__ {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context;
    platform::FixedFunction* state;
};

namespace {

// What the page's events and the windows share: the classes, the live
// windows, the queue and the last size sent.
struct Desktop {
    std::map<std::string, WNDPROC> classes;
    std::vector<HWND> windows;
    std::deque<MSG> posted;
    bool listening = false;
    bool hidden = false;
    int sentWidth = -1;
    int sentHeight = -1;
    HGLRC currentContext = nullptr;
};

Desktop& desktop() {
    static Desktop* single = new Desktop();
    return *single;
}

char desktopWindowRecord;

bool isLive(HWND window) {
    for (HWND live : desktop().windows)
        if (live == window) return true;
    return false;
}

// The browser window's size in device pixels, which the canvas takes.
void pagePixels(int& width, int& height) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(platform::canvasSelector, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    width = static_cast<int>(cssWidth * ratio + 0.5);
    height = static_cast<int>(cssHeight * ratio + 0.5);
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLive(window) || !window->procedure) return 0;
    return window->procedure(window, message, wParam, lParam);
}

// Gives the canvas the page's size and tells every window, once a size.
void followPageSize() {
    int width = 0, height = 0;
    pagePixels(width, height);
    int canvasWidth = 0, canvasHeight = 0;
    emscripten_get_canvas_element_size(platform::canvasSelector, &canvasWidth, &canvasHeight);
    if (canvasWidth != width || canvasHeight != height)
        emscripten_set_canvas_element_size(platform::canvasSelector, width, height);
    Desktop& d = desktop();
    if (d.hidden || (width == d.sentWidth && height == d.sentHeight)) return;
    d.sentWidth = width;
    d.sentHeight = height;
    const std::vector<HWND> windows = d.windows;
    for (HWND window : windows) send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    followPageSize();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    Desktop& d = desktop();
    d.hidden = event->hidden;
    if (d.hidden) {
        d.sentWidth = d.sentHeight = -1;
        const std::vector<HWND> windows = d.windows;
        for (HWND window : windows) send(window, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        followPageSize();
    }
    return EM_FALSE;
}

EM_JS(void, toggleBrowserFullscreen, (), {
    if (document.fullscreenElement) {
        document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
        document.documentElement.requestFullscreen().catch(function(){});
    }
});

// The virtual key of a KeyboardEvent's code (its place on the keyboard),
// 0 for keys the program has no use for.
int virtualKeyOf(const EmscriptenKeyboardEvent& key) {
    const char* code = key.code;
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return code[3];
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6])
        return code[5];
    if (std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && !code[7])
        return VK_NUMPAD0 + (code[6] - '0');
    static const struct {
        const char* code;
        int key;
    } named[] = {{"ArrowLeft", VK_LEFT}, {"ArrowRight", VK_RIGHT},
                 {"ArrowUp", VK_UP},     {"ArrowDown", VK_DOWN},
                 {"F1", VK_F1},          {"Space", VK_SPACE}};
    for (const auto& entry : named)
        if (std::strcmp(code, entry.code) == 0) return entry.key;
    return 0;
}

// Keys with Ctrl, Alt or Meta held are the browser's own. Escape is too: it
// leaves full screen, and a page has nothing to quit to.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* key, void*) {
    if (key->ctrlKey || key->altKey || key->metaKey) return EM_FALSE;
    const int virtualKey = virtualKeyOf(*key);
    if (virtualKey == 0) return EM_FALSE;
    if (virtualKey == VK_F1) {
        if (!key->repeat) toggleBrowserFullscreen();
        return EM_TRUE;
    }
    Desktop& d = desktop();
    const LPARAM flags = key->repeat ? (LPARAM(1) | (LPARAM(1) << 30)) : LPARAM(1);
    for (HWND window : d.windows)
        d.posted.push_back(MSG{window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), flags, 0, {}});
    return EM_TRUE;
}

void listenToPage() {
    Desktop& d = desktop();
    if (d.listening) return;
    d.listening = true;
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        d.hidden = visibility.hidden;
}

}  // namespace

// Classes.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName) return 0;
    auto& classes = desktop().classes;
    if (classes.count(windowClass->lpszClassName)) return 0;
    classes[windowClass->lpszClassName] = windowClass->lpfnWndProc;
    return static_cast<ATOM>(classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    return className && desktop().classes.erase(className) ? TRUE : FALSE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return nullptr; }
int ShowCursor(BOOL show) { return show ? 0 : -1; }
LONG ChangeDisplaySettingsA(DEVMODEA*, DWORD) { return 0; }

// Windows: each stands for the canvas, whatever size and place it asks for.
HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR, DWORD style, int, int, int, int, HWND, HMENU,
                     HINSTANCE instance, LPVOID parameter) {
    auto& classes = desktop().classes;
    auto found = className ? classes.find(className) : classes.end();
    if (found == classes.end()) return nullptr;
    listenToPage();
    HWND window = new HWND__();
    window->procedure = found->second;
    window->style = style;
    desktop().windows.push_back(window);
    int width = 0, height = 0;
    pagePixels(width, height);
    CREATESTRUCTA created = {};
    created.lpCreateParams = parameter;
    created.hInstance = instance;
    created.cx = width;
    created.cy = height;
    created.style = static_cast<LONG>(style);
    created.lpszClass = className;
    if (window->procedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    Desktop& d = desktop();
    if (!isLive(window)) return FALSE;
    send(window, WM_DESTROY, 0, 0);
    d.windows.erase(std::find(d.windows.begin(), d.windows.end(), window));
    for (auto it = d.posted.begin(); it != d.posted.end();)
        it = it->hwnd == window ? d.posted.erase(it) : it + 1;
    delete window->deviceContext;
    delete window;
    return TRUE;
}

// Showing a window gives it the canvas's size as it is now.
BOOL ShowWindow(HWND window, int) {
    if (!isLive(window)) return FALSE;
    Desktop& d = desktop();
    d.sentWidth = d.sentHeight = -1;
    if (d.hidden) {
        send(window, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        followPageSize();
    }
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT, DWORD, BOOL, DWORD) { return TRUE; }

HWND GetDesktopWindow(void) { return reinterpret_cast<HWND>(&desktopWindowRecord); }

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect || (window != GetDesktopWindow() && !isLive(window))) return FALSE;
    int width = 0, height = 0;
    pagePixels(width, height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) { return GetWindowRect(window, rect); }

BOOL IsWindow(HWND window) { return isLive(window) ? TRUE : FALSE; }

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    if (!isLive(window) || index != GWLP_USERDATA) return 0;
    LONG_PTR previous = window->userData;
    window->userData = value;
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    if (!isLive(window) || index != GWLP_USERDATA) return 0;
    return window->userData;
}

// Messages: the page's events have already run by the time the program
// looks, between two animation frames.
BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    auto& posted = desktop().posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (window && it->hwnd != window && it->message != WM_QUIT) continue;
        if ((filterMin || filterMax) && (it->message < filterMin || it->message > filterMax))
            continue;
        *message = *it;
        if (remove & PM_REMOVE) posted.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    desktop().posted.push_back(MSG{window, message, wParam, lParam, 0, {}});
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return send(window, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG* message) {
    return message ? send(message->hwnd, message->message, message->wParam, message->lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

// A page cannot block: its host waits between animation frames instead.
BOOL WaitMessage(void) { return TRUE; }

EM_JS(void, showMessage, (const char* caption, const char* text),
      { console.error(UTF8ToString(caption) + ": " + UTF8ToString(text)); });

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    showMessage(caption ? caption : "", text ? text : "");
    return 1;  // IDOK
}

// Device and GL contexts.
HDC GetDC(HWND window) {
    if (!isLive(window)) return nullptr;
    if (!window->deviceContext) window->deviceContext = new HDC__{window, nullptr};
    return window->deviceContext;
}

int ReleaseDC(HWND, HDC) { return 1; }

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR*) {
    return deviceContext ? 1 : 0;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    return deviceContext && format == 1 ? TRUE : FALSE;
}

// The browser shows the drawing buffer when the animation frame returns.
BOOL SwapBuffers(HDC deviceContext) {
    if (!deviceContext) return FALSE;
    platform::finishFixedFunctionFrame();
    return TRUE;
}

HGLRC wglCreateContext(HDC deviceContext) {
    if (!deviceContext) return nullptr;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(platform::canvasSelector, &attributes);
    if (context <= 0) return nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE previous = emscripten_webgl_get_current_context();
    emscripten_webgl_make_context_current(context);
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(platform::canvasSelector, &width, &height);
    platform::FixedFunction* state = platform::createFixedFunction(width, height);
    emscripten_webgl_make_context_current(previous);
    return new HGLRC__{context, state};
}

BOOL wglMakeCurrent(HDC, HGLRC context) {
    Desktop& d = desktop();
    if (!context) {
        emscripten_webgl_make_context_current(0);
        platform::makeFixedFunctionCurrent(nullptr);
        d.currentContext = nullptr;
        return TRUE;
    }
    if (emscripten_webgl_make_context_current(context->context) != EMSCRIPTEN_RESULT_SUCCESS)
        return FALSE;
    platform::makeFixedFunctionCurrent(context->state);
    d.currentContext = context;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
    if (!context) return FALSE;
    Desktop& d = desktop();
    if (d.currentContext == context) wglMakeCurrent(nullptr, nullptr);
    platform::destroyFixedFunction(context->state);
    emscripten_webgl_destroy_context(context->context);
    delete context;
    return TRUE;
}

// The console's signals do not exist in a page.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL) { return TRUE; }
