// Windows drawn into an X window that another program made: a screen-saver
// host hands its program such a window (and resizes and destroys it at its
// own pace). The program's window record then draws into that X window through
// SDL's foreign-window support with a GL context on the window's own visual.
// It selects only structure, exposure and visibility events there (the host
// holds the pointer and keyboard), and structure events on the windows above
// it; it never maps, raises or changes the cursor of it. It treats the X
// window's end (its DestroyNotify, or an error of a request for it after
// which the window is found gone) as the end of its own window, and a window
// that cannot be seen as a minimised one, so the program stops drawing until
// it can be seen again.
#include "platform/x11/x11_foreign_window.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <vector>

#include "descriptor_wait.h"

namespace {

unsigned long nativeIdOf(HWND parent) { return reinterpret_cast<UINT_PTR>(parent); }

// The window record that draws into the X window, if any.
HWND recordForNativeId(unsigned long id) {
    for (HWND window : platform::liveWindowList())
        if (window->x11 && window->x11->id == id) return window;
    return nullptr;
}

// The GLX protocol's error numbers, counted from its first error code.
const int glxBadDrawable = 2;
const int glxBadCurrentWindow = 5;
const int glxBadCurrentDrawable = 11;
const int glxBadWindow = 12;

// What the X error handler knows of the foreign windows. Xlib's handler takes
// no user data, so this one record lives at file scope; the functions below
// are the only ones that change it.
struct ForeignWindowWatch {
    enum class Stage {
        // No host's window was ever taken over: every error goes on to the
        // handler that was there before.
        neverTookOver,
        // A window is being taken over (a host that stops a hack as it starts
        // destroys its window meanwhile).
        adopting,
        // An error that a vanished window explains came while adopting.
        vanishedWhileAdopting,
        // A window was taken over: from then on SDL may make requests for a
        // window its host has destroyed, up to the window's last teardown.
        watching,
    };
    Stage stage = Stage::neverTookOver;
    // The first error code of the GLX extension on SDL's connection (0 before
    // a foreign window was taken over).
    int glxFirstError = 0;
    // Set by an error that a vanished foreign window explains; the windows
    // are then checked at the next pump.
    bool suspect = false;
    // The handler found when this one was installed.
    XErrorHandler previousHandler = nullptr;
};

ForeignWindowWatch watch;

void beginAdopting() { watch.stage = ForeignWindowWatch::Stage::adopting; }

// Ends a takeover; whether the window outlived it.
bool endAdopting() {
    const bool vanished = watch.stage == ForeignWindowWatch::Stage::vanishedWhileAdopting;
    watch.stage = ForeignWindowWatch::Stage::watching;
    return !vanished;
}

// Learns the GLX extension's error codes on SDL's connection.
void learnGlxErrors(Display* display) {
    int opcode = 0, firstEvent = 0, firstError = 0;
    watch.glxFirstError =
        XQueryExtension(display, "GLX", &opcode, &firstEvent, &firstError) ? firstError : 0;
}

// An error that a vanished window explains: the windows are checked at the
// next pump, and a takeover under way has failed.
void noteVanishedDrawable() {
    if (watch.stage == ForeignWindowWatch::Stage::adopting)
        watch.stage = ForeignWindowWatch::Stage::vanishedWhileAdopting;
    watch.suspect = true;
}

// Whether an error since the last look made the windows suspect; the next
// look starts afresh.
bool takeSuspicion() {
    const bool suspect = watch.suspect;
    watch.suspect = false;
    return suspect;
}

bool isVanishedDrawableError(int code) {
    if (code == BadWindow || code == BadDrawable || code == BadMatch) return true;
    if (watch.glxFirstError == 0) return false;
    const int glx = code - watch.glxFirstError;
    return glx == glxBadDrawable || glx == glxBadCurrentWindow || glx == glxBadWindow ||
           glx == glxBadCurrentDrawable;
}

// When a host destroys its window, SDL and the GL driver learn of it only
// through errors of the requests they still make for it, not all of which
// name the window, and some of which come while the window is torn down.
// Once a window was taken over, such errors mean "check the foreign
// windows"; every other error goes on to the handler that was there before
// (Xlib's ends the process).
int onXError(Display* display, XErrorEvent* error) {
    if (watch.stage != ForeignWindowWatch::Stage::neverTookOver &&
        isVanishedDrawableError(error->error_code)) {
        noteVanishedDrawable();
        if (HWND window = recordForNativeId(error->resourceid)) window->x11->gone = true;
        return 0;
    }
    return watch.previousHandler ? watch.previousHandler(display, error) : 0;
}

// Xlib has one handler per process, and SDL puts back the one it found when
// its video closes: so it is installed at every takeover, keeping the one
// there before unless that is already this one.
void installErrorHandler() {
    const XErrorHandler current = XSetErrorHandler(onXError);
    if (current != onXError) watch.previousHandler = current;
}

enum class NativeWindowState { missing, withoutGl, drawable };

// Whether OpenGL can draw with the window's visual (an input-only window
// has none).
bool visualHasGl(Display* display, const XWindowAttributes& attributes) {
    if (attributes.c_class != InputOutput || !attributes.visual) return false;
    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    int usesGl = 0;
    if (found && count > 0 && glXGetConfig(display, found, GLX_USE_GL, &usesGl) != 0) usesGl = 0;
    if (found) XFree(found);
    return usesGl != 0;
}

// A connection of its own for asking about a window that is not ours yet:
// an error here (the window does not exist) stays on this connection.
NativeWindowState queryNativeWindow(unsigned long id, XWindowAttributes& attributes) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return NativeWindowState::missing;
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window window = id ? static_cast<Window>(id) : DefaultRootWindow(display);
    NativeWindowState state = NativeWindowState::missing;
    if (XGetWindowAttributes(display, window, &attributes))
        state = visualHasGl(display, attributes) ? NativeWindowState::drawable
                                                 : NativeWindowState::withoutGl;
    XSync(display, False);
    XSetErrorHandler(before);
    XCloseDisplay(display);
    return state;
}

Display* sdlDisplayOf(SDL_Window* window, Window* nativeWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    if (nativeWindow) *nativeWindow = info.info.x11.window;
    return info.info.x11.display;
}

// A host hides its window by unmapping a window above it as well (a dialog
// minimised with its preview inside), which the window itself hears nothing
// of: so the mapping of every window above it, up to the root, is selected
// too. Selecting is per client, so the host's own selections stay.
void watchWindowsAbove(Display* display, Window native) {
    Window at = native;
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count)) return;
        if (children) XFree(children);
        if (!parent || parent == root) return;
        XSelectInput(display, parent, StructureNotifyMask);
        at = parent;
    }
}

// Whether the window can be seen: viewable (it and every window above it
// mapped) and not wholly covered. A window gone cannot.
bool canBeSeen(HWND window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(window->x11->display, window->x11->id, &attributes)) return false;
    return attributes.map_state == IsViewable && !window->x11->covered;
}

// Tells the window whether it can be seen: the shell stops drawing into a
// minimised window and waits for messages. Once seen again it gets its size
// as it is now, which the host may have changed meanwhile.
void tellSight(HWND window) {
    window->x11->sightPending = false;
    platform::sendSizeMessage(window, canBeSeen(window) ? SIZE_RESTORED : SIZE_MINIMIZED);
}

void tellSightOfAll() {
    // A copy: a window procedure may destroy a window.
    const std::vector<HWND> windows = platform::liveWindowList();
    for (HWND window : windows)
        if (platform::isLiveWindow(window) && window->x11 && window->x11->followsSight)
            tellSight(window);
}

}  // namespace

bool platform::isForeignParent(HWND parent, DWORD style) {
    return (style & WS_CHILD) && parent && !isLiveWindow(parent);
}

SDL_Window* platform::adoptForeignWindow(HWND window, HWND parent) {
    XWindowAttributes attributes;
    const unsigned long requested = isDesktopWindow(parent) ? 0 : nativeIdOf(parent);
    if (queryNativeWindow(requested, attributes) != NativeWindowState::drawable) return nullptr;
    installErrorHandler();
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    Display* display = nullptr;
    Window native = 0;
    SDL_Window* made = nullptr;
    beginAdopting();
    if (requested) {
        made = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<UINT_PTR>(requested)));
    } else {
        // The root window: asked for on SDL's own connection.
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        Display* probeDisplay = probe ? sdlDisplayOf(probe, nullptr) : nullptr;
        if (probeDisplay) {
            Window root = DefaultRootWindow(probeDisplay);
            made = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<UINT_PTR>(root)));
        }
        if (probe) SDL_DestroyWindow(probe);
    }
    if (made) display = sdlDisplayOf(made, &native);
    if (display) XSync(display, False);  // errors of the takeover arrive here at the latest
    const bool outlivedTakeover = endAdopting();
    if (display) learnGlxErrors(display);
    if (!made || !display || !outlivedTakeover) {
        if (made) SDL_DestroyWindow(made);
        return nullptr;
    }
    window->x11 = new ForeignWindow{display, native, requested != 0};
    window->clientWidth = attributes.width;
    window->clientHeight = attributes.height;
    // Only what tells the size, the end and whether the window can be seen:
    // the host holds the buttons (selecting them would be refused) and the
    // keys. The root window is always mapped, and other windows covering it
    // leave it seen where they are not.
    long events = StructureNotifyMask | ExposureMask;
    if (window->x11->followsSight) {
        events |= VisibilityChangeMask;
        watchWindowsAbove(display, native);
    }
    XSelectInput(display, native, events);
    XSync(display, False);
    return made;
}

void platform::forgetForeignWindow(HWND window) {
    delete window->x11;
    window->x11 = nullptr;
}

BOOL platform::showForeignWindow(HWND window, int) {
    platform::sendSizeMessage(window, SIZE_RESTORED);
    // The shell takes a window it has just shown for one that can be seen;
    // whether it can is told at the next look at the messages.
    window->x11->sightPending = window->x11->followsSight;
    return TRUE;
}

BOOL platform::foreignClientRect(HWND parent, LPRECT rect) {
    XWindowAttributes attributes;
    if (queryNativeWindow(nativeIdOf(parent), attributes) == NativeWindowState::missing)
        return FALSE;
    *rect = RECT{0, 0, attributes.width, attributes.height};
    return TRUE;
}

void platform::translateForeignEvent(const XEvent& event) {
    switch (event.type) {
    case DestroyNotify:
        if (HWND window = recordForNativeId(event.xdestroywindow.window)) window->x11->gone = true;
        break;
    case VisibilityNotify:
        if (HWND window = recordForNativeId(event.xvisibility.window)) {
            if (!window->x11->followsSight) break;
            window->x11->covered = event.xvisibility.state == VisibilityFullyObscured;
            tellSight(window);
        }
        break;
    case ReparentNotify:
        // The windows above one of ours have changed (a window manager
        // framing the host's dialog): the new ones are watched too.
        for (HWND window : liveWindowList())
            if (window->x11 && window->x11->followsSight)
                watchWindowsAbove(window->x11->display, window->x11->id);
        tellSightOfAll();
        break;
    case MapNotify:
    case UnmapNotify:
        // Of the window itself or of one above it: either may change whether
        // it is viewable.
        tellSightOfAll();
        break;
    default:
        break;
    }
}

bool platform::followForeignWindows() {
    {
        const std::vector<HWND> windows = liveWindowList();
        for (HWND window : windows)
            if (isLiveWindow(window) && window->x11 && window->x11->sightPending) tellSight(window);
    }
    if (takeSuspicion()) {
        XWindowAttributes attributes;
        for (HWND window : liveWindowList())
            if (window->x11 &&
                queryNativeWindow(window->x11->id, attributes) == NativeWindowState::missing)
                window->x11->gone = true;
    }
    // A copy: destroying a window changes the list.
    const std::vector<HWND> windows = liveWindowList();
    bool destroyed = false;
    for (HWND window : windows)
        if (window->x11 && window->x11->gone) destroyed = DestroyWindow(window) || destroyed;
    return destroyed;
}

bool platform::waitForForeignWindowEvents(int timeoutMs) {
    Display* display = nullptr;
    for (HWND window : liveWindowList())
        if (window->x11 && (display = window->x11->display)) break;
    if (!display) return false;
    // Whatever is queued already (Xlib's queue, SDL's) wakes at once.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
        XEventsQueued(display, QueuedAfterFlush) > 0)
        return true;
    const int connection = ConnectionNumber(display);
    waitForReadable(&connection, nullptr, 1, timeoutMs);  // a signal ends it early, as it should
    return true;
}

platform::ForeignWindowHold::ForeignWindowHold(HWND window) {
    if (!window->x11 || !window->x11->display) return;
    display = window->x11->display;
    XGrabServer(display);
    // One round trip (attributes would take two); an error here goes to
    // onXError.
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    exists = XGetGeometry(display, window->x11->id, &root, &x, &y, &width, &height, &border,
                          &depth) != 0;
    if (!exists) window->x11->gone = true;  // reaped at the next look at the messages
}

platform::ForeignWindowHold::~ForeignWindowHold() {
    if (!display) return;
    XUngrabServer(display);
    XFlush(display);
}

bool platform::beginForeignFrame(HWND window) {
    ForeignWindowHold hold(window);
    if (!hold.windowExists()) return false;
    // Reading a pixel makes the driver check its drawable (reading changes
    // nothing the next frame can see); the pixel store is the caller's.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    GLubyte pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glPopClientAttrib();
    return true;
}
