// The Linux build's backends put together: which kind a new window is (a
// Wayland layer surface, another program's X window through SDL, or SDL's
// own window), and the one pump and wait over all of them and the console's
// signals.
#include <process_end.h>

#include "platform/linux/console_signals.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/wayland/wayland_internal.h"
#include "platform/x11/x11_foreign_window.h"

namespace {

// How long a wait for messages goes without looking for console signals.
const int consoleSignalLookMs = 100;

// Reads what the compositor has sent to layer windows, waiting up to
// timeoutMs for it; their windows end when they do.
void pumpLayerEvents(int timeoutMs) {
    if (!platform::layerWindowsOpen()) return;
    platform::pumpWayland(timeoutMs);
    platform::reapLayerWindows();
}

// SDL's Wayland driver runs on, busy, once its compositor has gone; the
// program ends, as Xlib ends it when its X server goes, with one line and
// exit code 1.
void endIfCompositorGone() {
    if (platform::compositorGone())
        platform::endProcessWithError("Error: the Wayland compositor has gone away");
}

// Whether a foreign window was destroyed meanwhile.
bool pumpWindowEvents() {
    pumpLayerEvents(0);
    if (!platform::videoIsOpen()) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) platform::translateSdlEvent(event);
    endIfCompositorGone();
    return platform::followForeignWindows();
}

// Layer windows wait on the compositor's connection: nothing is drawn and
// nothing spins until it sends something (or a signal comes).
void waitForLayerEvents() {
    pumpWindowEvents();
    while (!platform::messagesArrived() && platform::layerWindowsOpen()) {
        if (platform::deliverConsoleSignals()) break;
        pumpLayerEvents(platform::consoleHandlersRegistered() ? consoleSignalLookMs : -1);
    }
}

// Blocks in SDL until an event turns into a message for the program.
bool waitForSdlEvents() {
    bool foreignWindowDestroyed = pumpWindowEvents();
    while (!platform::messagesArrived() && !foreignWindowDestroyed) {
        // A signal wakes no SDL wait: while console handlers wait for one,
        // the wait looks for it every so often, and returns once handlers
        // have run (on Windows they run on a thread of their own at once).
        if (platform::deliverConsoleSignals()) break;
        SDL_Event event;
        const bool signalsAwaited = platform::consoleHandlersRegistered();
        if (platform::waitForForeignWindowEvents(signalsAwaited ? consoleSignalLookMs : -1)) {
            while (SDL_PollEvent(&event)) platform::translateSdlEvent(event);
        } else if (!signalsAwaited) {
            if (!SDL_WaitEvent(&event)) return false;
            platform::translateSdlEvent(event);
        } else if (SDL_WaitEventTimeout(&event, consoleSignalLookMs)) {
            platform::translateSdlEvent(event);
        } else if (!platform::videoIsOpen()) {
            return false;
        }
        endIfCompositorGone();
        // A host's window gone is a message too (WM_DESTROY), and one that
        // cannot wait while the program is not drawing.
        foreignWindowDestroyed = platform::followForeignWindows();
    }
    return true;
}

}  // namespace

const platform::WindowKind* platform::kindForNewWindow(HWND parent, DWORD style) {
    // A layer surface is made without SDL.
    if (isLayerParent(parent)) return &layerWindowKind;
    if (!openVideo()) return nullptr;
    return isForeignParent(parent, style) ? &foreignWindowKind : &sdlWindowKind;
}

void platform::pumpEvents() {
    deliverConsoleSignals();
    pumpWindowEvents();
}

bool platform::waitForEvents() {
    if (layerWindowsOpen()) {
        waitForLayerEvents();
        return true;
    }
    return videoIsOpen() && waitForSdlEvents();
}

void platform::windowsChanged() {
    updateIdleInhibit();
    applyCursorVisibility();
}

void platform::cursorVisibilityChanged() { applyCursorVisibility(); }

void platform::lastClassGone() { closeVideo(); }

void platform::releaseCurrentContext() {
    if (videoIsOpen()) SDL_GL_MakeCurrent(nullptr, nullptr);
    releaseLayerContext();
}

BOOL platform::otherProgramsClientRect(HWND handle, LPRECT rect) {
    return foreignClientRect(handle, rect);
}
