// The cursor over SDL's windows: shown or hidden as ShowCursor's display
// count says.
#include "platform/sdl/sdl_internal.h"

void platform::applyCursorVisibility() {
    if (videoIsOpen()) SDL_ShowCursor(cursorShown() ? SDL_ENABLE : SDL_DISABLE);
}
