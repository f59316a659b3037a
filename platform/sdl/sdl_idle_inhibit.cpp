// While a window exists the screen saver and the monitor's power-down stay
// off: on Windows the window procedure refuses SC_SCREENSAVE and
// SC_MONITORPOWER; X has no such request to refuse, so the platform inhibits
// them (SDL uses XScreenSaverSuspend and keeps resetting the idle timer) for
// as long as any window of the program's own is open. Windows drawn into
// another program's X window (a screen-saver host's) inhibit nothing: that
// would tell the host the user is back.
#include <algorithm>

#include "platform/sdl/sdl_internal.h"

void platform::updateIdleInhibit() {
    if (!videoIsOpen()) return;
    const auto& windows = liveWindowList();
    const bool ownWindowOpen = std::any_of(windows.begin(), windows.end(), [](HWND window) {
        return window->kind != &foreignWindowKind;
    });
    if (ownWindowOpen)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}
