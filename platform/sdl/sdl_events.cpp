// SDL's events as Win32 messages: keys are posted; changes of a window
// (size, close) are sent straight to its window procedure, as Win32 sends
// them.
#include <SDL_syswm.h>

#include "platform/sdl/sdl_internal.h"
#include "platform/x11/x11_foreign_window.h"

namespace {

const LPARAM keyContextAlt = LPARAM(1) << 29;
const LPARAM keyPreviousDown = LPARAM(1) << 30;
const LPARAM keyTransitionUp = LPARAM(1) << 31;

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
// Whether a foreign window can be seen comes from its X events (x11/); SDL's
// events tell only its new sizes, which wait while it cannot be seen.
void sendWindowChange(const SDL_WindowEvent& change) {
    HWND window = platform::windowFromSdlId(change.windowID);
    if (!window) return;
    const bool foreign = window->kind == &platform::foreignWindowKind;
    Uint32 flags = SDL_GetWindowFlags(window->sdl->window);
    switch (change.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        if (foreign) break;
        platform::sendSizeMessage(window, SIZE_MINIMIZED);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (foreign ? window->sizeKind == SIZE_MINIMIZED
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
        if (event.syswm.msg->subsystem == SDL_SYSWM_X11)
            platform::translateForeignEvent(event.syswm.msg->msg.x11.event);
        break;
    default:
        break;  // SDL_QUIT among them: closing is told per window
    }
}
