// The message queue of the one GUI thread. Input arrives as posted messages
// (keys); changes of the window (size, close) are sent straight to the window
// procedure while events are being pumped, as Win32 sends them.
#include "foreign_window.h"
#include "platform_internal.h"
#include "wayland/wayland_internal.h"

#include <algorithm>
#include <deque>

namespace {

std::deque<MSG> postedMessages;
// Messages posted or sent since the start; WaitMessage returns once this
// moves past what the last PeekMessageA or WaitMessage saw.
unsigned long arrivals = 0;
unsigned long arrivalsSeen = 0;

// How long a wait for messages goes without looking for console signals.
const int consoleSignalLookMs = 100;

const LPARAM keyContextAlt = LPARAM(1) << 29;
const LPARAM keyPreviousDown = LPARAM(1) << 30;
const LPARAM keyTransitionUp = LPARAM(1) << 31;

// Reads what the compositor has sent to layer windows, waiting up to
// timeoutMs for it; their windows end when they do.
void pumpLayerEvents(int timeoutMs) {
    if (!platform::layerWindowsOpen()) return;
    platform::pumpWayland(timeoutMs);
    platform::reapLayerWindows();
}

// Whether a foreign window was destroyed meanwhile.
bool pumpEvents() {
    pumpLayerEvents(0);
    if (!platform::videoIsOpen()) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) platform::translateSdlEvent(event);
    return platform::followForeignWindows();
}

bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window && message.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

// Repeat count 1; no scan code or extended-key bit (the shell reads neither).
void postKey(const SDL_KeyboardEvent& key) {
    HWND window = platform::windowFromSdlId(key.windowID);
    int virtualKey = platform::virtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (!window || virtualKey == 0) return;
    bool down = key.type == SDL_KEYDOWN;
    bool system = platform::isSystemKey(virtualKey, key.keysym.mod);
    LPARAM flags = 1;
    if (key.keysym.mod & KMOD_ALT) flags |= keyContextAlt;
    if (!down)
        flags |= keyPreviousDown | keyTransitionUp;
    else if (key.repeat)
        flags |= keyPreviousDown;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    platform::postMessage(window, message, static_cast<WPARAM>(virtualKey), flags);
}

// Unmapping counts as minimising: either way nothing of the window shows.
// Whether a foreign window can be seen comes from its X events
// (foreign_window.cpp); SDL's events tell only its new sizes, which wait
// while it cannot be seen.
void sendWindowChange(const SDL_WindowEvent& change) {
    HWND window = platform::windowFromSdlId(change.windowID);
    if (!window) return;
    Uint32 flags = SDL_GetWindowFlags(window->sdlWindow);
    switch (change.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        if (window->foreignId) break;
        platform::sendSizeMessage(window, SIZE_MINIMIZED);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (window->foreignId ? window->sizeKind == SIZE_MINIMIZED
                              : (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0)
            break;
        platform::sendSizeMessage(window,
                                  (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        platform::sendSystemMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default:
        break;
    }
}

}  // namespace

void platform::translateSdlEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        postKey(event.key);
        break;
    case SDL_WINDOWEVENT:
        sendWindowChange(event.window);
        break;
    case SDL_SYSWMEVENT:
        platform::translateForeignEvent(*event.syswm.msg);
        break;
    default:
        break;  // SDL_QUIT among them: closing is told per window
    }
}

void platform::postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    postedMessages.push_back(MSG{window, message, wParam, lParam, SDL_GetTicks(), POINT{0, 0}});
    ++arrivals;
}

void platform::discardMessagesFor(HWND window) {
    postedMessages.erase(std::remove_if(postedMessages.begin(), postedMessages.end(),
                                        [window](const MSG& m) { return m.hwnd == window; }),
                         postedMessages.end());
}

LRESULT platform::sendSystemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++arrivals;
    return SendMessageA(window, message, wParam, lParam);
}

void platform::sendSizeMessage(HWND window, int kind) {
    int width = 0, height = 0;
    if (kind != SIZE_MINIMIZED && window->layer)
        platform::layerDrawableSize(window, width, height);
    else if (kind != SIZE_MINIMIZED)
        SDL_GL_GetDrawableSize(window->sdlWindow, &width, &height);
    if (kind == window->sizeKind && width == window->sizeWidth && height == window->sizeHeight)
        return;
    window->sizeKind = kind;
    window->sizeWidth = width;
    window->sizeHeight = height;
    sendSystemMessage(window, WM_SIZE, static_cast<WPARAM>(kind), MAKELPARAM(width, height));
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (!message) return FALSE;
    platform::deliverConsoleSignals();
    pumpEvents();
    arrivalsSeen = arrivals;
    auto found = std::find_if(postedMessages.begin(), postedMessages.end(), [&](const MSG& m) {
        return matches(m, window, filterMin, filterMax);
    });
    if (found == postedMessages.end()) return FALSE;
    *message = *found;
    if (remove & PM_REMOVE) postedMessages.erase(found);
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

namespace {

// Layer windows wait on the compositor's connection: nothing is drawn and
// nothing spins until it sends something (or a signal comes).
BOOL waitForLayerMessage() {
    pumpEvents();
    while (arrivals == arrivalsSeen && platform::layerWindowsOpen()) {
        if (platform::deliverConsoleSignals()) break;
        pumpLayerEvents(platform::consoleHandlersRegistered() ? consoleSignalLookMs : -1);
    }
    arrivalsSeen = arrivals;
    return TRUE;
}

}  // namespace

// Blocks in SDL until an event turns into a message for the program.
BOOL WaitMessage(void) {
    if (platform::layerWindowsOpen()) return waitForLayerMessage();
    if (!platform::videoIsOpen()) return FALSE;
    bool foreignWindowDestroyed = pumpEvents();
    while (arrivals == arrivalsSeen && !foreignWindowDestroyed) {
        // A signal wakes no SDL wait: while console handlers wait for one,
        // the wait looks for it every so often, and returns once handlers
        // have run (on Windows they run on a thread of their own at once).
        if (platform::deliverConsoleSignals()) break;
        SDL_Event event;
        const bool signalsAwaited = platform::consoleHandlersRegistered();
        if (platform::waitForForeignWindowEvents(signalsAwaited ? consoleSignalLookMs : -1)) {
            while (SDL_PollEvent(&event)) platform::translateSdlEvent(event);
        } else if (!signalsAwaited) {
            if (!SDL_WaitEvent(&event)) return FALSE;
            platform::translateSdlEvent(event);
        } else if (SDL_WaitEventTimeout(&event, consoleSignalLookMs)) {
            platform::translateSdlEvent(event);
        } else if (!platform::videoIsOpen()) {
            return FALSE;
        }
        // A host's window gone is a message too (WM_DESTROY), and one that
        // cannot wait while the program is not drawing.
        foreignWindowDestroyed = platform::followForeignWindows();
    }
    arrivalsSeen = arrivals;
    return TRUE;
}
