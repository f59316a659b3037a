// SDL's video subsystem, opened on first use (and tried again after a
// failure), and the desktop it shows.
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <link.h>
#include <wayland-client.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_internal.h"

namespace {

bool videoOpen = false;

// Only drivers that show something to a user: SDL would otherwise fall back
// to its offscreen driver and draw unseen when there is no display. Drivers
// without their display's variable are left out, so they print nothing.
// Wayland comes first: through X11 a scaling compositor would show the
// program's windows through its X server, stretched and blurred.
std::string displayDrivers() {
    std::string drivers;
    if (std::getenv("WAYLAND_DISPLAY")) drivers += "wayland,";
    if (std::getenv("DISPLAY")) drivers += "x11,";
    return drivers + "KMSDRM";
}

// Marks a loaded shared library as never to be unloaded.
int keepLibraryLoaded(dl_phdr_info* library, size_t, void*) {
    if (library->dlpi_name && library->dlpi_name[0])
        dlopen(library->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

}  // namespace

bool platform::openVideo() {
    if (!videoOpen) {
        // Leave SIGINT and SIGTERM their default effect: the program has no
        // quit message of its own to turn them into.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The screen saver is suspended only while a window exists.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The SDL_VIDEODRIVER variable, where set, still wins over this.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, displayDrivers().c_str());
        videoOpen = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        // SDL unloads the GL library with the last GL window and loads it
        // again with the next; the driver leaks a little at every load, and
        // each display-mode toggle would make one. Held from here to the end
        // of the process, it is loaded once (a failure here shows again when
        // a window asks for GL).
        if (videoOpen) SDL_GL_LoadLibrary(nullptr);
    }
    return videoOpen;
}

bool platform::videoIsOpen() { return videoOpen; }

void platform::closeVideo() {
    if (!videoOpen) return;
    // Closing the X display makes Mesa unload its driver, and what the driver
    // still holds would then belong to no library and count as leaked. The
    // program ends right after this; nothing is gained by unmapping code.
    dl_iterate_phdr(keepLibraryLoaded, nullptr);
    SDL_Quit();
    videoOpen = false;
}

bool platform::onWayland() {
    const char* driver = videoOpen ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && std::strcmp(driver, "wayland") == 0;
}

// Any of SDL's windows leads to the connection; the one with the current GL
// context is there whenever the program draws or waits minimised.
bool platform::compositorGone() {
    if (!onWayland()) return false;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    return wl_display_get_error(info.info.wl.display) != 0;
}

// SDL gives a new window the output's scale when it is made, so one hidden
// window tells it; the scale may change while the program runs, so it is
// asked afresh every time.
double platform::newWindowPixelsPerPoint() {
    if (!onWayland()) return 1.0;
    const int points = 100;
    SDL_Window* probe =
        SDL_CreateWindow("", 0, 0, points, points, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!probe) return 1.0;
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(probe, &width, &height);
    SDL_DestroyWindow(probe);
    return width > 0 ? static_cast<double>(width) / points : 1.0;
}

// SDL lists the primary monitor as its display 0.
void platform::primaryMonitorOrigin(int& x, int& y) {
    x = 0;
    y = 0;
    SDL_Rect bounds;
    if (!openVideo() || onWayland() || SDL_GetDisplayBounds(0, &bounds) != 0) return;
    x = bounds.x;
    y = bounds.y;
}

BOOL platform::desktopRect(LPRECT rect) {
    *rect = RECT{0, 0, 0, 0};
    SDL_DisplayMode mode;
    if (!openVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return FALSE;
    // Wayland reports the desktop in points: a scaled output has more pixels.
    double scale = newWindowPixelsPerPoint();
    rect->right = static_cast<LONG>(std::lround(mode.w * scale));
    rect->bottom = static_cast<LONG>(std::lround(mode.h * scale));
    return TRUE;
}
