// While a window exists the screen saver and the monitor's power-down stay
// off: on Windows the window procedure refuses SC_SCREENSAVE and
// SC_MONITORPOWER; X has no such request to refuse, so the layer inhibits
// them (SDL uses XScreenSaverSuspend and keeps resetting the idle timer) for
// as long as any window of its own is open. Windows drawn into another
// program's X window (a screen-saver host's) inhibit nothing: that would tell
// the host the user is back.
#include "foreign_window.h"
#include "platform_internal.h"

void platform::updateIdleInhibit() {
    if (!videoIsOpen()) return;
    if (liveWindowCount() > foreignWindowCount())
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}
