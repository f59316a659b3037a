// The cursor: Win32's display count, and the one system cursor the shell loads.
#include "platform_internal.h"

namespace {

// Win32 starts the count at 0 when a mouse is installed; the cursor shows
// while the count is 0 or more.
int displayCount = 0;

char arrowCursor;

}  // namespace

int ShowCursor(BOOL show) {
    displayCount += show ? 1 : -1;
    platform::applyCursorVisibility();
    return displayCount;
}

void platform::applyCursorVisibility() {
    if (videoIsOpen()) SDL_ShowCursor(displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    // Only the system's arrow; a program's own cursors are not supported.
    if (instance || cursorName != IDC_ARROW) return nullptr;
    return reinterpret_cast<HCURSOR>(&arrowCursor);
}
