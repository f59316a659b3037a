// SDL's video subsystem, opened on first use, and the desktop it shows.
#include "sdl_window.h"

namespace {

enum class VideoState { closed, open, failed };
VideoState videoState = VideoState::closed;

// The desktop window: a record no one creates or destroys, told apart from
// real windows by its address.
HWND__ desktopWindow;

}  // namespace

bool platform::openVideo() {
    if (videoState == VideoState::closed) {
        // Leave SIGINT and SIGTERM their default effect: the program has no
        // quit message of its own to turn them into.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The screen saver is suspended only while a window exists.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        videoState = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? VideoState::open : VideoState::failed;
    }
    return videoState == VideoState::open;
}

bool platform::videoIsOpen() { return videoState == VideoState::open; }

HWND GetDesktopWindow(void) { return &desktopWindow; }

bool platform::isDesktopWindow(HWND window) { return window == &desktopWindow; }

BOOL platform::desktopRect(LPRECT rect) {
    *rect = RECT{0, 0, 0, 0};
    SDL_DisplayMode mode;
    if (!openVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return FALSE;
    rect->right = mode.w;
    rect->bottom = mode.h;
    return TRUE;
}

// Full screen never changes the display mode, so there is never anything to
// restore: every call succeeds.
LONG ChangeDisplaySettingsA(DEVMODEA*, DWORD) { return DISP_CHANGE_SUCCESSFUL; }
