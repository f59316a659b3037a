// The subset of the Win32 API that Glimmora's shell uses, supplied on Linux and
// in the browser by the platform layer: its shared part (platform/common) and
// a backend per kind of window (SDL2, another program's X window, Wayland
// layer surfaces, the page's canvas). On Windows the real <windows.h> is used
// instead and this directory is not on the include path.
//
// Every entry keeps its documented Win32 meaning; where the form here has to
// differ, the comment beside it says how.
#ifndef GLIMMORA_PLATFORM_WINDOWS_H
#define GLIMMORA_PLATFORM_WINDOWS_H

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINGDIAPI

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef int INT;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef void* HANDLE;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef HANDLE HGLOBAL;

// Opaque handles: each is a pointer to a record of the platform layer.
struct HWND__;
struct HDC__;
struct HGLRC__;
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;
struct HBRUSH__;
struct HMENU__;
struct HGDIOBJ__;
struct HRSRC__;
typedef HWND__* HWND;
typedef HDC__* HDC;
typedef HGLRC__* HGLRC;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HICON__* HICON;
typedef HCURSOR__* HCURSOR;
typedef HBRUSH__* HBRUSH;
typedef HMENU__* HMENU;
typedef HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HFONT;
typedef HRSRC__* HRSRC;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define LOWORD(l) ((WORD)(((UINT_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((UINT_PTR)(l)) >> 16) & 0xffff))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)(((WORD)(l)) | (((DWORD)(WORD)(h)) << 16)))
#define MAKEINTRESOURCEA(i) ((LPSTR)((UINT_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((UINT_PTR)(r)) >> 16) == 0)

typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    long long QuadPart;
} LARGE_INTEGER;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA;

typedef struct tagPIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR;

struct DEVMODEA;

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_USER 0x0400

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

#define SC_CLOSE 0xF060
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Virtual-key codes: letters and digits are their ASCII upper-case codes.
// Key messages carry them in wParam; lParam has the repeat count 1, bit 29
// while Alt is held, bit 30 for auto-repeated key-downs and every key-up, and
// bit 31 for key-ups (the scan code and extended-key bits stay 0). Keys
// pressed with Alt (not AltGr), Alt itself and F10 come as WM_SYSKEYDOWN /
// WM_SYSKEYUP, as on Windows.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F13 0x7C
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Window classes and styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020
#define COLOR_APPWORKSPACE 12
#define IDC_ARROW MAKEINTRESOURCEA(32512)

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_APPWINDOW 0x00040000L

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_MINIMIZE 6
#define SW_RESTORE 9

#define GWLP_USERDATA (-21)

// Message boxes.
#define MB_OK 0x00000000L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONEXCLAMATION 0x00000030L
#define IDOK 1

#define DISP_CHANGE_SUCCESSFUL 0

// Pixel formats.
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

// Fonts and device capabilities.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define FW_NORMAL 400
#define ANSI_CHARSET 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

// Resources.
#define RT_RCDATA MAKEINTRESOURCEA(10)

// --- user32: classes, windows and messages --------------------------------
// Only the class name and window procedure are kept; a second registration
// of a name fails.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Only the system arrow (null instance, IDC_ARROW).
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName);

// Delivers WM_CREATE (with lpCreateParams) to the class's procedure before it
// returns; -1 from it fails the creation. Fails when no display can be
// opened.
// WS_CHILD with a parent that is not a window of this layer takes the parent
// as the id of an X window another program made (GetDesktopWindow() for the
// root window), as a screen-saver host hands one over: the new window is
// that X window, drawn at its size with a GL context on its own visual, and
// x, y, width and height are not used. It gets no keys or buttons, and
// showing it neither maps nor raises it, nor touches the cursor or the
// screen saver. Its size changes arrive as WM_SIZE; unmapping it is not
// minimising. When the X window is destroyed (or the server reports it
// gone), the window is destroyed with WM_DESTROY at the next PeekMessageA,
// as Win32 destroys a child with its parent. Creation fails when that X
// window does not exist or its visual has no OpenGL (an input-only window). The window starts
// hidden; WS_POPUP makes a borderless window, WS_EX_TOPMOST keeps it on top, WS_THICKFRAME lets it
// be resized; anything but WS_POPUP is decorated by the window manager, with a client area of the
// given size less the frame that AdjustWindowRectEx adds, placed where that
// frame would leave it. Every class behaves as CS_OWNDC. Positions and sizes
// are in pixels also on a scaled (HiDPI) Wayland output. On Wayland, where
// no client places or stacks its windows, a WS_POPUP window covering the
// desktop takes the compositor's full-screen state, unless it is a
// WS_EX_TOOLWINDOW, which never does (and on X11 stays out of the taskbar).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// Sends WM_DESTROY, then discards the window's queued messages.
BOOL DestroyWindow(HWND window);
// Shows (and raises) the window and delivers its first WM_SIZE with the
// client size in pixels before it returns; SW_MINIMIZE delivers
// SIZE_MINIMIZED, SW_HIDE only hides, SW_SHOWNOACTIVATE shows without raising
// the window or asking for the keyboard's focus. Later size changes, minimising
// (unmapping counts as minimising) and restoring are sent as WM_SIZE while
// PeekMessageA or WaitMessage pumps events; a close request from the window
// manager is sent as WM_SYSCOMMAND with SC_CLOSE.
BOOL ShowWindow(HWND window, int command);
// Adds a fixed frame: 8 pixels on each side with WS_THICKFRAME (3 without),
// 23 more on top for WS_CAPTION and 20 for a menu; WS_POPUP alone adds none.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// The desktop's rectangle is the current display mode of the first display,
// in pixels (on a scaled Wayland output: its size in points times the scale).
HWND GetDesktopWindow(void);
// In pixels, as the window's frame would surround the client area.
BOOL GetWindowRect(HWND window, LPRECT rect);
// The client size is the GL drawable size, in pixels also on HiDPI screens.
// For a handle that stands for another program's X window (see
// CreateWindowExA) it is that window's size; FALSE when it does not exist.
BOOL GetClientRect(HWND window, LPRECT rect);
// TRUE while the window exists (made and not yet destroyed).
BOOL IsWindow(HWND window);
// Only GWLP_USERDATA.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);

// Takes the first queued message for the window (or any, when window is
// null) within the range (WM_QUIT passes any range), after turning the
// backend's pending events into messages.
BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Fails for a window that does not exist; a null window posts to the thread.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DispatchMessageA(const MSG* message);
// WM_CLOSE destroys the window; WM_SYSCOMMAND with SC_CLOSE, and Alt+F4 as
// WM_SYSKEYDOWN, send WM_CLOSE; everything else gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Blocks until a message is posted or sent after the last PeekMessageA or
// WaitMessage looked, or until console control handlers have run for a
// signal (within a tenth of a second of it).
BOOL WaitMessage(void);

// Writes "<caption>: <text>" to standard error and, where a display is open,
// shows a dialog.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Keeps the Win32 display count; the cursor shows while it is 0 or more.
int ShowCursor(BOOL show);
// The display mode is never changed, so this always succeeds.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);

// --- gdi32 and WGL ---------------------------------------------------------
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC deviceContext);
// Picks the closest RGBA format: double buffering and the depth bits as
// asked (16 or 24), stereo only where the driver has it (Mesa has not).
int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
// Once per window, as on Windows.
BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL SwapBuffers(HDC deviceContext);
// Needs the pixel format set; the new context is not made current.
HGLRC wglCreateContext(HDC deviceContext);
BOOL wglMakeCurrent(HDC deviceContext, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
int GetDeviceCaps(HDC deviceContext, int index);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
HGDIOBJ SelectObject(HDC deviceContext, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// Renders the glyphs of the selected font for character codes first ..
// first + count - 1 (Windows-1252) into glBitmap display lists.
BOOL wglUseFontBitmapsA(HDC deviceContext, DWORD first, DWORD count, DWORD listBase);

// --- kernel32 ---------------------------------------------------------------
#define CTRL_C_EVENT 0
#define CTRL_CLOSE_EVENT 2
typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD controlType);
// SIGINT arrives as CTRL_C_EVENT and SIGTERM as CTRL_CLOSE_EVENT. Unlike
// Windows, the handlers run on the program's thread, from the next
// PeekMessageA after the signal, or from a WaitMessage in progress (so they
// may post messages); the newest
// first, until one returns TRUE; when none does, the signal ends the process
// as it would without handlers. While no handler is registered the signals
// keep their default effect. A null handler is refused.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
// Rounds half away from zero; -1 on a zero denominator or overflow.
int MulDiv(int number, int numerator, int denominator);
// A monotonic clock counting nanoseconds.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);
HMODULE GetModuleHandleA(LPCSTR moduleName);
// RCDATA resources embedded in the executable at build time.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);

// The program's entry point; the platform's main() calls it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

#endif
