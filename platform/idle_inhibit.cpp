// While a window exists the screen saver and the monitor's power-down stay
// off: on Windows the window procedure refuses SC_SCREENSAVE and
// SC_MONITORPOWER; X has no such request to refuse, so the platform suspends
// the screen saver (SDL uses XScreenSaverSuspend and keeps resetting the
// idle timer) for as long as any window of its own is open. Windows drawn
// into another program's X window (a screen-saver host's) leave the screen
// saver alone: suspending it would tell the host the user is back.
#include "foreign_window.h"
#include "platform_internal.h"

void platform::updateScreenSaver() {
    if (!videoIsOpen()) return;
    if (liveWindowCount() > foreignWindowCount())
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}
