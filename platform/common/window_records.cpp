// Windows: creation with WM_CREATE, destruction with WM_DESTROY, the list of
// live windows, the fixed frame of decorated windows, rectangles, the user
// data slot and the cursor's display count. What a window is on screen is
// its kind's (window_record.h).
#include <algorithm>
#include <vector>

#include "platform/common/window_record.h"

namespace {

// Frame widths in pixels that AdjustWindowRectEx adds; the window manager
// or compositor draws its own frame, so these are the program's fixed idea
// of it.
const int sizingBorder = 8;
const int thinBorder = 3;
const int captionHeight = 23;
const int menuHeight = 20;

std::vector<HWND>& liveWindows() {
    static std::vector<HWND> windows;
    return windows;
}

// The desktop window: a record no one creates or destroys, told apart from
// real windows by its address.
HWND desktopWindow() {
    static HWND__ desktop;
    return &desktop;
}

// Win32 starts the cursor's display count at 0 when a mouse is installed;
// the cursor shows while the count is 0 or more.
int& cursorDisplayCount() {
    static int count = 0;
    return count;
}

char arrowCursor;

// Takes the frame that AdjustWindowRectEx would add off the outer rectangle.
void placeClientArea(HWND__& window, int x, int y, int width, int height, bool menu) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, window.style, menu, window.exStyle);
    window.clientX = x - frame.left;
    window.clientY = y - frame.top;
    window.clientWidth = std::max(1, width - (frame.right - frame.left));
    window.clientHeight = std::max(1, height - (frame.bottom - frame.top));
}

void forgetWindow(HWND window) {
    auto& windows = liveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

}  // namespace

bool platform::isLiveWindow(HWND window) {
    auto& windows = liveWindows();
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

int platform::liveWindowCount() { return static_cast<int>(liveWindows().size()); }

const std::vector<HWND>& platform::liveWindowList() { return liveWindows(); }

bool platform::isDesktopWindow(HWND window) { return window == desktopWindow(); }

HWND GetDesktopWindow(void) { return desktopWindow(); }

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    WNDPROC procedure = platform::classProcedure(className);
    if (!procedure) return nullptr;
    const platform::WindowKind* kind = platform::kindForNewWindow(parent, style);
    if (!kind) return nullptr;

    HWND window = new HWND__;
    window->kind = kind;
    window->procedure = procedure;
    window->style = style;
    window->exStyle = exStyle;
    window->title = windowName ? windowName : "";
    window->deviceContext.window = window;
    placeClientArea(*window, x, y, width, height, menu != nullptr);
    if (!kind->make(window, parent)) {
        delete window;
        return nullptr;
    }
    liveWindows().push_back(window);
    platform::windowsChanged();

    CREATESTRUCTA creation{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (!platform::isLiveWindow(window)) return FALSE;
    SendMessageA(window, WM_DESTROY, 0, 0);
    forgetWindow(window);
    platform::discardMessagesFor(window);
    window->kind->destroy(window);
    delete window;
    platform::windowsChanged();
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    if (!platform::isLiveWindow(window)) return FALSE;
    return window->kind->show(window, command);
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD) {
    if (!rect) return FALSE;
    int border = 0;
    if (style & WS_THICKFRAME)
        border = sizingBorder;
    else if ((style & WS_CAPTION) || (style & WS_POPUP) == 0)
        border = thinBorder;  // overlapped windows always have at least a thin border
    int top =
        border + ((style & WS_CAPTION) == WS_CAPTION ? captionHeight : 0) + (menu ? menuHeight : 0);
    rect->left -= border;
    rect->right += border;
    rect->top -= top;
    rect->bottom += border;
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (platform::isDesktopWindow(window)) return platform::desktopRect(rect);
    if (!platform::isLiveWindow(window)) return FALSE;
    return window->kind->windowRect(window, rect);
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (platform::isDesktopWindow(window)) return platform::desktopRect(rect);
    if (!platform::isLiveWindow(window)) return platform::otherProgramsClientRect(window, rect);
    int width = 0, height = 0;
    window->kind->drawableSize(window, width, height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL IsWindow(HWND window) { return platform::isLiveWindow(window) ? TRUE : FALSE; }

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    if (!platform::isLiveWindow(window) || index != GWLP_USERDATA) return 0;
    LONG_PTR previous = window->userData;
    window->userData = value;
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    if (!platform::isLiveWindow(window) || index != GWLP_USERDATA) return 0;
    return window->userData;
}

int ShowCursor(BOOL show) {
    int& count = cursorDisplayCount();
    count += show ? 1 : -1;
    platform::cursorVisibilityChanged();
    return count;
}

bool platform::cursorShown() { return cursorDisplayCount() >= 0; }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    // Only the system's arrow; a program's own cursors are not supported.
    if (instance || cursorName != IDC_ARROW) return nullptr;
    return reinterpret_cast<HCURSOR>(&arrowCursor);
}

// Full screen never changes the display mode, so there is never anything to
// restore: every call succeeds.
LONG ChangeDisplaySettingsA(DEVMODEA*, DWORD) { return DISP_CHANGE_SUCCESSFUL; }
