// Windows drawn into an X window of another program (a screen-saver host's):
// how the rest of the platform takes one over, asks about it, and learns of its
// end.
#ifndef GLIMMORA_PLATFORM_X11_X11_FOREIGN_WINDOW_H
#define GLIMMORA_PLATFORM_X11_X11_FOREIGN_WINDOW_H

#include "platform/common/window_record.h"

struct _XDisplay;
union _XEvent;
struct SDL_Window;

namespace platform {

// The X11 backend's part of a window record: the X window it draws into.
struct ForeignWindow {
    _XDisplay* display = nullptr;  // the connection SDL drew the window on
    unsigned long id = 0;
    // For a foreign window other than the root window (which is always
    // seen): whether it can be seen is followed.
    bool followsSight = false;
    // Whether the X server has said it is gone.
    bool gone = false;
    // The X server's last word on other windows covering it wholly, and
    // whether the window still has to be told whether it can be seen (see
    // followForeignWindows).
    bool covered = false;
    bool sightPending = false;
};

// Whether CreateWindowExA with this parent and style takes over a foreign
// X window rather than making one.
bool isForeignParent(HWND parent, DWORD style);
// Takes over the X window the parent stands for: gives the record its x11
// part and its client size, and returns the SDL window that draws into it;
// null when it does not exist or OpenGL cannot draw on it.
SDL_Window* adoptForeignWindow(HWND window, HWND parent);
// Takes the record's x11 part away, once its SDL window is destroyed.
void forgetForeignWindow(HWND window);
// ShowWindow for a foreign window: only the first WM_SIZE; the window's
// owner maps and stacks it.
BOOL showForeignWindow(HWND window, int command);
// The client rectangle of the X window a foreign handle stands for.
BOOL foreignClientRect(HWND parent, LPRECT rect);
// At every look at the messages: tells a window just shown whether it can
// be seen (a WM_SIZE as below), then destroys (with WM_DESTROY) every window
// whose X window has gone away, as Win32 destroys a child with its parent;
// whether it destroyed any.
bool followForeignWindows();
// The X events of foreign windows: the end of one, and whether one can be
// seen (mapped, with every window above it, and not wholly covered), which
// reaches the window as Win32 tells a minimised and a restored window:
// WM_SIZE with SIZE_MINIMIZED, then SIZE_RESTORED with its size. The root
// window is always seen.
void translateForeignEvent(const _XEvent& event);
// While a window draws into a foreign window: waits until X events arrive
// on SDL's connection, a signal comes or timeoutMs pass (-1: no limit), and
// says true; false at once without a foreign window. SDL's own wait wakes
// itself with an event sent to one of its windows, which for a host's window
// that has just gone is a request that fails, on a connection whose errors
// SDL reads only as its video closes, with Xlib's handler (which ends the
// process) put back.
bool waitForForeignWindowEvents(int timeoutMs);

// Holds the X server for this client while it lives, and says whether the
// foreign window it was made for still exists: then no other client (its host
// above all) can destroy the window before the hold ends. The GL driver asks
// the server for a drawable's size when a context is made current on it and
// when the first drawing after a swap begins, and takes a failed answer for a
// size it never set (a frame of any size, often gigabytes, or a crash); such
// a question is only safe under a hold that found the window. For a window of
// the program's own it holds nothing and finds the window.
class ForeignWindowHold {
public:
    explicit ForeignWindowHold(HWND window);
    ~ForeignWindowHold();
    ForeignWindowHold(const ForeignWindowHold&) = delete;
    ForeignWindowHold& operator=(const ForeignWindowHold&) = delete;

    bool windowExists() const { return exists; }

private:
    _XDisplay* display = nullptr;  // Xlib's Display
    bool exists = true;
};

// After a swap of a foreign window with its context current: begins the
// driver's next frame at once, under a hold, so it learns the window's size
// while the window surely exists. False when the window has gone: then the
// caller releases the context, so no drawing before the window is reaped
// asks about it.
bool beginForeignFrame(HWND window);

}  // namespace platform

#endif
