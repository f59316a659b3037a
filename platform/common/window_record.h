// What every backend of the platform layer shares: the records that the
// Win32 handles of windows, device contexts and GL contexts point to, the
// table of functions by which a kind of window is shown, sized, drawn into
// and destroyed, the window list and the message queue. Each backend keeps
// its own state in its own member of the window record (sdl, x11, wl), which
// the shared code never looks into.
//
// The shared code asks each build for a few things it cannot know itself;
// those are declared at the end ("supplied by the build's backends").
#ifndef GLIMMORA_PLATFORM_COMMON_WINDOW_RECORD_H
#define GLIMMORA_PLATFORM_COMMON_WINDOW_RECORD_H

#include <windows.h>

#include <string>
#include <vector>

// The attributes of a pixel format that drivers tell apart.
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

struct WindowKind;
// Each backend's part of a window record, defined in its own folder.
struct SdlWindow;      // sdl/: the SDL window that stands for the record
struct ForeignWindow;  // x11/: another program's X window it draws into
struct LayerSurface;   // wayland/: the layer surface it is

}  // namespace platform

// Every window owns one device context (each class behaves as CS_OWNDC).
struct HDC__ {
    HWND window;
};

struct HGLRC__ {
    HWND window;
    const platform::WindowKind* kind;
    void* handle;  // the backend's own context
};

struct HWND__ {
    const platform::WindowKind* kind = nullptr;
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
    GlFormat format{};
    int pixelFormat = 0;
    HDC__ deviceContext{};
    // The last WM_SIZE delivered, so that overlapping events of a backend
    // reach the window once.
    int sizeKind = -1;
    int sizeWidth = -1;
    int sizeHeight = -1;

    platform::SdlWindow* sdl = nullptr;
    platform::ForeignWindow* x11 = nullptr;
    platform::LayerSurface* wl = nullptr;
};

namespace platform {

// How one kind of window does what Win32 asks of a window. A record's kind
// is chosen once, when it is made (kindForNewWindow).
struct WindowKind {
    const char* name;
    // Makes what stands for the record on screen, the record's style, title
    // and client area filled in; false when it cannot be made.
    bool (*make)(HWND window, HWND parent);
    // Takes it away again; the record itself is the caller's.
    void (*destroy)(HWND window);
    BOOL (*show)(HWND window, int command);
    // The drawable's size in pixels.
    void (*drawableSize)(HWND window, int& width, int& height);
    // The window's outer rectangle on the screen, in pixels.
    BOOL (*windowRect)(HWND window, LPRECT rect);
    // The closest pixel format this kind offers to the one asked for, and
    // giving it to a window that has none yet.
    GlFormat (*closestFormat)(const PIXELFORMATDESCRIPTOR& wanted);
    bool (*applyFormat)(HWND window, const GlFormat& format);
    // GL contexts: made without being made current, made current on a
    // window, deleted.
    void* (*createContext)(HWND window);
    bool (*makeCurrent)(HWND window, void* context);
    void (*deleteContext)(void* context);
    void (*swapBuffers)(HWND window);
};

// Window records that are alive (made and not yet destroyed).
bool isLiveWindow(HWND window);
int liveWindowCount();
// The live window records, oldest first.
const std::vector<HWND>& liveWindowList();
bool isDesktopWindow(HWND window);

// Sends WM_SIZE of the given kind with the drawable size, unless the last
// one sent said the same.
void sendSizeMessage(HWND window, int kind);
// Sends a message that the system raises itself (size, close), counting it
// as an arrival for WaitMessage.
LRESULT sendSystemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message the system posts (keys): an arrival too.
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Drops what is still queued for a window being destroyed.
void discardMessagesFor(HWND window);
// Whether a message has been posted or sent since WaitMessage or
// PeekMessageA last looked.
bool messagesArrived();

WNDPROC classProcedure(LPCSTR className);
// The format a descriptor asks for, in the sizes drivers offer; each kind
// takes away what it does not have.
GlFormat formatAskedFor(const PIXELFORMATDESCRIPTOR& wanted);
// Whether ShowCursor's display count lets the cursor show.
bool cursorShown();

// --- Supplied by the build's backends.

// The kind of window CreateWindowExA makes with this parent and style.
const WindowKind* kindForNewWindow(HWND parent, DWORD style);
// Reads what the system has sent (input, changes of windows, signals) and
// turns it into messages; PeekMessageA calls it first.
void pumpEvents();
// Waits until messagesArrived(), or until something the program must see at
// once has happened; false when there is nothing left to wait on.
bool waitForEvents();
// After a window was made or destroyed (the screen saver's inhibition, the
// cursor).
void windowsChanged();
// No class and no window is left: the program is ending.
void lastClassGone();
// Makes no GL context current.
void releaseCurrentContext();
// The desktop's rectangle in pixels; all zero and false without a display.
// As on Windows, the desktop is the primary monitor, and its top left corner
// is the origin of window positions.
BOOL desktopRect(LPRECT rect);
// The client rectangle of a window of another program that the handle
// stands for (a screen-saver host's); FALSE where there is none.
BOOL otherProgramsClientRect(HWND handle, LPRECT rect);
// Applies the ShowCursor display count (cursorShown) to the screen.
void cursorVisibilityChanged();

}  // namespace platform

#endif
