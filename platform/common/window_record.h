// What the files of the Linux platform layer share: the records that the
// Win32 handles of windows, device contexts and GL contexts point to (each
// window record owns the SDL window that stands for it on screen), SDL's
// video, the window list, the message queue, keys, console signals and the
// cursor. Windows drawn into another program's X window have a header of
// their own (foreign_window.h).
#ifndef GLIMMORA_PLATFORM_PLATFORM_INTERNAL_H
#define GLIMMORA_PLATFORM_PLATFORM_INTERNAL_H

#include <windows.h>

#include <SDL.h>

#include <string>
#include <vector>

// The attributes SDL needs before it makes a window: it picks the GL visual
// at creation, so the window has to be made again when they change.
struct GlFormat {
    bool doubleBuffer;
    bool stereo;
    int colorBits;
    int depthBits;

    bool operator==(const GlFormat& other) const {
        return doubleBuffer == other.doubleBuffer && stereo == other.stereo &&
               colorBits == other.colorBits && depthBits == other.depthBits;
    }
};

namespace platform {
struct LayerSurface;
}

struct HDC__ {
    HWND window;
};

struct HGLRC__ {
    SDL_GLContext context;
    HWND window;
    // For a layer window's context: EGL's, in place of SDL's.
    void* eglContext = nullptr;
};

struct HWND__ {
    SDL_Window* sdlWindow = nullptr;
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;
    // Where the client area sits on the screen and its size, as created.
    int clientX = 0;
    int clientY = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    // Pixels per point of the output the window was made for; SDL sizes
    // windows in points.
    double pixelsPerPoint = 1.0;
    // A WS_POPUP window covering the desktop on Wayland: the compositor's
    // full-screen state, since no client can place or stack its windows there.
    bool compositorFullscreen = false;
    GlFormat format{};
    int pixelFormat = 0;
    HDC__ deviceContext{};
    // The last WM_SIZE delivered, so SDL's overlapping events (SHOWN after
    // RESTORED, SIZE_CHANGED after RESIZED) reach the window once.
    int sizeKind = -1;
    int sizeWidth = -1;
    int sizeHeight = -1;
    // The X window another program made that this window draws into (0 for
    // the layer's own windows), and whether the X server has said it is gone.
    unsigned long foreignId = 0;
    bool foreignGone = false;
    // For a foreign window other than the root window (which is always
    // seen): whether it can be seen is followed, the X server's last word on
    // other windows covering it wholly, and whether the window still has to
    // be told whether it can be seen (see platform::followForeignWindows).
    bool foreignFollowsSight = false;
    bool foreignCovered = false;
    bool foreignSightPending = false;
    // The Wayland layer surface this window is (wayland/), or null.
    platform::LayerSurface* layer = nullptr;
};

namespace platform {

// Starts SDL's video once per process; false while no display can be opened.
bool openVideo();
bool videoIsOpen();
// Gives SDL's resources back once the program has no class and no window
// left (it unregisters its class last thing before it ends).
void closeVideo();
bool isDesktopWindow(HWND window);
// The desktop's rectangle in pixels; all zero and false without a display.
// As on Windows, the desktop is the primary monitor, and its top left corner
// is the origin of window positions.
BOOL desktopRect(LPRECT rect);
// Where the primary monitor's top left corner lies in the display's own
// coordinates, in points: what a window position is offset by. Zero on one
// monitor and on Wayland, where clients do not place their windows.
void primaryMonitorOrigin(int& x, int& y);
// Whether SDL's video runs on a Wayland compositor.
bool onWayland();
// Drawable pixels per point of a window made now: 1 where SDL sizes windows
// in pixels (X11), the output's scale on Wayland.
double newWindowPixelsPerPoint();

// Window records that are alive (made and not yet destroyed).
bool isLiveWindow(HWND window);
HWND windowFromSdlId(Uint32 windowId);
int liveWindowCount();
// The live window records, oldest first.
const std::vector<HWND>& liveWindowList();

// Makes the SDL window for the record with the given GL format; false (and
// the record's old SDL window kept) when SDL refuses.
bool remakeSdlWindow(HWND window, const GlFormat& format);
// Makes the SDL window the one that stands for the record on screen.
void attachSdlWindow(HWND window, SDL_Window* sdlWindow);
// The format every window starts with, the one most drivers offer.
GlFormat defaultGlFormat();
// Sets SDL's GL attributes for the next window it makes.
void requestGlFormat(const GlFormat& format);

// Sends WM_SIZE of the given kind with the drawable size, unless the last
// one sent said the same.
void sendSizeMessage(HWND window, int kind);
// Sends a message that the system raises itself (size, close), counting it
// as an arrival for WaitMessage.
LRESULT sendSystemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

WNDPROC classProcedure(LPCSTR className);

// Queue of posted messages.
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void discardMessagesFor(HWND window);
void translateSdlEvent(const SDL_Event& event);

// Virtual-key code of an SDL key, or 0 when Win32 has none for it.
int virtualKeyFromSdl(SDL_Keycode keycode, SDL_Scancode scancode);
// Whether Win32 reports the key as a system key (Alt held, or Alt or F10).
bool isSystemKey(int virtualKey, Uint16 modifiers);

// Keeps the system's screen saver and monitor power-down away while a window
// of the layer's own exists (windows drawn into another program's leave them
// alone); called whenever a window is made or destroyed (idle_inhibit.cpp).
void updateIdleInhibit();

// Calls the console control handlers for SIGINT and SIGTERM received since
// the last look (console_signals.cpp); whether there was any.
bool deliverConsoleSignals();
// Whether any console control handler is registered: then a signal must
// wake a wait for messages, as the handler's thread would on Windows.
bool consoleHandlersRegistered();
// Applies the ShowCursor display count to the SDL cursor.
void applyCursorVisibility();

}  // namespace platform

#endif
