// The message queue of the one GUI thread. Input arrives as posted messages
// (keys); changes of the window (size, close) are sent straight to the window
// procedure while the backend's events are being pumped, as Win32 sends them.
#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/common/window_record.h"

namespace {

struct MessageQueue {
    std::deque<MSG> posted;
    // Messages posted or sent since the start; WaitMessage returns once this
    // moves past what the last PeekMessageA or WaitMessage saw.
    unsigned long arrivals = 0;
    unsigned long arrivalsSeen = 0;
};

MessageQueue& queue() {
    static MessageQueue single;
    return single;
}

const LPARAM keyContextAlt = LPARAM(1) << 29;

// Milliseconds of the monotonic clock, as GetMessageTime gives them.
DWORD messageTime() {
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

// WM_QUIT passes any range of messages, as PeekMessageA documents; a window
// filter takes only that window's messages.
bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window && message.hwnd != window) return false;
    if ((filterMin == 0 && filterMax == 0) || message.message == WM_QUIT) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

}  // namespace

void platform::postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    queue().posted.push_back(MSG{window, message, wParam, lParam, messageTime(), POINT{0, 0}});
    ++queue().arrivals;
}

LRESULT platform::sendSystemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++queue().arrivals;
    return SendMessageA(window, message, wParam, lParam);
}

bool platform::messagesArrived() { return queue().arrivals != queue().arrivalsSeen; }

void platform::sendSizeMessage(HWND window, int kind) {
    int width = 0, height = 0;
    if (kind != SIZE_MINIMIZED) window->kind->drawableSize(window, width, height);
    if (kind == window->sizeKind && width == window->sizeWidth && height == window->sizeHeight)
        return;
    window->sizeKind = kind;
    window->sizeWidth = width;
    window->sizeHeight = height;
    sendSystemMessage(window, WM_SIZE, static_cast<WPARAM>(kind), MAKELPARAM(width, height));
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (!message) return FALSE;
    platform::pumpEvents();
    MessageQueue& q = queue();
    q.arrivalsSeen = q.arrivals;
    auto found = std::find_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) {
        return matches(m, window, filterMin, filterMax);
    });
    if (found == q.posted.end()) return FALSE;
    *message = *found;
    if (remove & PM_REMOVE) q.posted.erase(found);
    return TRUE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !platform::isLiveWindow(window)) return FALSE;
    platform::postMessage(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!platform::isLiveWindow(window)) return 0;
    return window->procedure(window, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG* message) {
    if (!message || !platform::isLiveWindow(message->hwnd)) return 0;
    return message->hwnd->procedure(message->hwnd, message->message, message->wParam,
                                    message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & keyContextAlt))
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}

// Blocks in the backend until an event turns into a message for the program.
BOOL WaitMessage(void) {
    if (!platform::waitForEvents()) return FALSE;
    queue().arrivalsSeen = queue().arrivals;
    return TRUE;
}

void platform::discardMessagesFor(HWND window) {
    auto& posted = queue().posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [window](const MSG& m) { return m.hwnd == window; }),
                 posted.end());
}
