// What the files of the SDL backend share: its part of a window record (the
// SDL window that stands for it on screen), SDL's video, the window kinds it
// offers, its GL contexts, keys and the cursor.
#ifndef GLIMMORA_PLATFORM_SDL_SDL_INTERNAL_H
#define GLIMMORA_PLATFORM_SDL_SDL_INTERNAL_H

#include <SDL.h>

#include "platform/common/window_record.h"

namespace platform {

struct SdlWindow {
    SDL_Window* window = nullptr;
    // Pixels per point of the output the window was made for; SDL sizes
    // windows in points.
    double pixelsPerPoint = 1.0;
    // A WS_POPUP window covering the desktop on Wayland: the compositor's
    // full-screen state, since no client can place or stack its windows there.
    bool compositorFullscreen = false;
};

// Windows of the program's own, made by SDL (sdl_window.cpp), and windows
// drawn into another program's X window through SDL (sdl_foreign_window.cpp).
extern const WindowKind sdlWindowKind;
extern const WindowKind foreignWindowKind;

// Starts SDL's video once per process; false while no display can be opened.
bool openVideo();
bool videoIsOpen();
// Gives SDL's resources back once the program has no class and no window
// left (it unregisters its class last thing before it ends).
void closeVideo();
// Where the primary monitor's top left corner lies in the display's own
// coordinates, in points: what a window position is offset by. Zero on one
// monitor and on Wayland, where clients do not place their windows.
void primaryMonitorOrigin(int& x, int& y);
// Whether SDL's video runs on a Wayland compositor.
bool onWayland();
// Whether SDL's video runs on a Wayland compositor whose connection has
// failed (the compositor has gone): SDL's driver carries on regardless.
bool compositorGone();
// Drawable pixels per point of a window made now: 1 where SDL sizes windows
// in pixels (X11), the output's scale on Wayland.
double newWindowPixelsPerPoint();

HWND windowFromSdlId(Uint32 windowId);
// Makes the SDL window the one that stands for the record on screen.
void attachSdlWindow(HWND window, SDL_Window* sdlWindow);
// SDL's window and its size and place on screen, shared by both kinds.
void sdlDrawableSize(HWND window, int& width, int& height);
BOOL sdlWindowRect(HWND window, LPRECT rect);
void destroySdlWindow(HWND window);

// The format every window starts with, the one most drivers offer.
GlFormat defaultGlFormat();
// Sets SDL's GL attributes for the next window it makes.
void requestGlFormat(const GlFormat& format);
// What was asked for, less stereo where the driver has none.
GlFormat closestSdlFormat(const PIXELFORMATDESCRIPTOR& wanted);
// SDL's GL contexts; a new one is not made current (unlike SDL's own).
void* createSdlContext(HWND window);
void deleteSdlContext(void* context);

// Turns one of SDL's events into messages.
void translateSdlEvent(const SDL_Event& event);
// Virtual-key code of an SDL key, or 0 when Win32 has none for it.
int virtualKeyFromSdl(SDL_Keycode keycode, SDL_Scancode scancode);
// Whether Win32 reports the key as a system key (Alt held, or Alt or F10).
bool isSystemKey(int virtualKey, Uint16 modifiers);

// Keeps the system's screen saver and monitor power-down away while a window
// of the program's own exists (windows drawn into another program's leave
// them alone); called whenever a window is made or destroyed.
void updateIdleInhibit();
// Applies the ShowCursor display count to the SDL cursor.
void applyCursorVisibility();

}  // namespace platform

#endif
