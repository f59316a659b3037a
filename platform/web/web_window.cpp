// The browser's backend: every window is the page's one canvas, sized to
// the browser window at the device's pixels (or the share of them the
// page's host asks for, page_canvas.h); the page's events post keys
// and send resizes and the tab's visibility as WM_SIZE (a hidden tab is a
// minimised window); a GL context is a WebGL 2 context of the canvas with
// the fixed-function state that the OpenGL calls work on. F1 asks the
// browser for full screen or out of it at the key itself, the one moment
// the browser allows it.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <vector>

#include <page_canvas.h>

#include "platform/common/window_record.h"
#include "platform/web/web_internal.h"

namespace {

// What the page's events tell every window: whether the tab is hidden and
// the last size sent; and the share of the device's pixels the canvas takes.
struct Page {
    bool listening = false;
    bool hidden = false;
    int sentWidth = -1;
    int sentHeight = -1;
    unsigned timesHidden = 0;
    double pixelShare = 1;
};

Page& page() {
    static Page single;
    return single;
}

struct WebContext {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context;
    platform::FixedFunction* state;
};

// The browser window's size in device pixels, or the share of them asked
// for, which the canvas takes.
void pagePixels(int& width, int& height) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(platform::canvasSelector, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio() * page().pixelShare;
    width = static_cast<int>(cssWidth * ratio + 0.5);
    height = static_cast<int>(cssHeight * ratio + 0.5);
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

void sendToEveryWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    const std::vector<HWND> windows = platform::liveWindowList();
    for (HWND window : windows) platform::sendSystemMessage(window, message, wParam, lParam);
}

// Gives the canvas the page's size and tells every window, once a size.
void followPageSize() {
    int width = 0, height = 0;
    pagePixels(width, height);
    int canvasWidth = 0, canvasHeight = 0;
    emscripten_get_canvas_element_size(platform::canvasSelector, &canvasWidth, &canvasHeight);
    if (canvasWidth != width || canvasHeight != height)
        emscripten_set_canvas_element_size(platform::canvasSelector, width, height);
    Page& p = page();
    if (p.hidden || (width == p.sentWidth && height == p.sentHeight)) return;
    p.sentWidth = width;
    p.sentHeight = height;
    sendToEveryWindow(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    followPageSize();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    Page& p = page();
    p.hidden = event->hidden;
    if (p.hidden) {
        ++p.timesHidden;
        p.sentWidth = p.sentHeight = -1;
        sendToEveryWindow(WM_SIZE, SIZE_MINIMIZED, 0);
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
    const LPARAM flags = key->repeat ? (LPARAM(1) | (LPARAM(1) << 30)) : LPARAM(1);
    for (HWND window : platform::liveWindowList())
        platform::postMessage(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), flags);
    return EM_TRUE;
}

void listenToPage() {
    Page& p = page();
    if (p.listening) return;
    p.listening = true;
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        p.hidden = visibility.hidden;
}

// --- the canvas as a kind of window: whatever size and place a window asks
// for, it is the canvas.

bool makeCanvasWindow(HWND window, HWND) {
    listenToPage();
    pagePixels(window->clientWidth, window->clientHeight);
    return true;
}

void destroyCanvasWindow(HWND) {}

// Showing a window gives it the canvas's size as it is now.
BOOL showCanvasWindow(HWND window, int) {
    Page& p = page();
    p.sentWidth = p.sentHeight = -1;
    if (p.hidden) {
        platform::sendSystemMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        followPageSize();
    }
    return TRUE;
}

void canvasDrawableSize(HWND, int& width, int& height) { pagePixels(width, height); }

BOOL canvasWindowRect(HWND, LPRECT rect) { return platform::desktopRect(rect); }

GlFormat closestCanvasFormat(const PIXELFORMATDESCRIPTOR& wanted) {
    GlFormat format = platform::formatAskedFor(wanted);
    format.stereo = false;
    return format;
}

// The canvas's drawing buffer is the one WebGL gives every context.
bool applyCanvasFormat(HWND, const GlFormat&) { return true; }

void* createWebContext(HWND) {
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
    return new WebContext{context, state};
}

bool makeWebContextCurrent(HWND, void* handle) {
    auto* context = static_cast<WebContext*>(handle);
    if (emscripten_webgl_make_context_current(context->context) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    platform::makeFixedFunctionCurrent(context->state);
    return true;
}

void deleteWebContext(void* handle) {
    auto* context = static_cast<WebContext*>(handle);
    platform::destroyFixedFunction(context->state);
    emscripten_webgl_destroy_context(context->context);
    delete context;
}

// The browser shows the drawing buffer when the animation frame returns.
void swapCanvasBuffers(HWND) { platform::finishFixedFunctionFrame(); }

const platform::WindowKind canvasWindowKind = {
    "canvas",           makeCanvasWindow,      destroyCanvasWindow, showCanvasWindow,
    canvasDrawableSize, canvasWindowRect,      closestCanvasFormat, applyCanvasFormat,
    createWebContext,   makeWebContextCurrent, deleteWebContext,    swapCanvasBuffers,
};

EM_JS(void, showMessage, (const char* caption, const char* text),
      { console.error(UTF8ToString(caption) + ": " + UTF8ToString(text)); });

}  // namespace

double platform::devicePixelRatio() { return emscripten_get_device_pixel_ratio(); }

double platform::canvasPixelShare() { return page().pixelShare; }

void platform::setCanvasPixelShare(double share) {
    // Not (share <= 1): a NaN is taken as 1 too.
    page().pixelShare = share > 0 && share <= 1 ? share : 1;
    followPageSize();
}

unsigned platform::timesPageHidden() { return page().timesHidden; }

const platform::WindowKind* platform::kindForNewWindow(HWND, DWORD) { return &canvasWindowKind; }

// The page's events have already run by the time the program looks,
// between two animation frames.
void platform::pumpEvents() {}

// A page cannot block: its host waits between animation frames instead.
bool platform::waitForEvents() { return true; }

void platform::windowsChanged() {}

void platform::cursorVisibilityChanged() {}

void platform::lastClassGone() {}

void platform::releaseCurrentContext() {
    emscripten_webgl_make_context_current(0);
    makeFixedFunctionCurrent(nullptr);
}

BOOL platform::desktopRect(LPRECT rect) {
    int width = 0, height = 0;
    pagePixels(width, height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL platform::otherProgramsClientRect(HWND, LPRECT) { return FALSE; }

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    showMessage(caption ? caption : "Error", text ? text : "");
    return IDOK;
}

// The console's signals do not exist in a page.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL) { return TRUE; }
