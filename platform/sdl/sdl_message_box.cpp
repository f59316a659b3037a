// Message boxes: the text always goes to standard error, where a Linux user
// starting the program from a terminal looks; a dialog follows when a display
// is open.
#include "platform/sdl/sdl_internal.h"

#include <cstdio>

namespace {

const UINT iconMask = 0xF0;
const UINT iconHand = 0x10;

Uint32 dialogKind(UINT type) {
    UINT icon = type & iconMask;
    if (icon == iconHand) return SDL_MESSAGEBOX_ERROR;
    if (icon == MB_ICONWARNING) return SDL_MESSAGEBOX_WARNING;
    return SDL_MESSAGEBOX_INFORMATION;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption) caption = "Error";  // Win32's caption when none is given
    if (!text) text = "";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (platform::videoIsOpen()) {
        SDL_Window* parent =
            platform::isLiveWindow(owner) && owner->sdl ? owner->sdl->window : nullptr;
        SDL_ShowSimpleMessageBox(dialogKind(type), caption, text, parent);
    }
    return IDOK;
}
