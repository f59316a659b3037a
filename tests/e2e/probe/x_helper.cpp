// X helpers for the end-to-end tests of the screen-saver mode:
//
//   glimmora_x_helper host WIDTHxHEIGHT [input-only]
//       makes and maps a window as a screen-saver host does, prints its id
//       (0x...) and keeps it until killed; "input-only" makes a window with
//       no visual to draw on
//   glimmora_x_helper saver-state
//       the X server's screen saver: "suspended" while a client suspends it
//       (XScreenSaverSuspend), "active" otherwise
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

int usage() {
    std::fprintf(stderr, "usage: glimmora_x_helper host WIDTHxHEIGHT [input-only] | saver-state\n");
    return 2;
}

volatile std::sig_atomic_t stopping = 0;

void onTerm(int) { stopping = 1; }

int host(Display* display, const char* size, bool inputOnly) {
    unsigned width = 0, height = 0;
    if (std::sscanf(size, "%ux%u", &width, &height) != 2 || width == 0 || height == 0)
        return usage();
    Window root = DefaultRootWindow(display);
    Window window;
    if (inputOnly) {
        XSetWindowAttributes attributes = {};
        window = XCreateWindow(display, root, 0, 0, width, height, 0, 0, InputOnly, CopyFromParent,
                               0, &attributes);
    } else {
        window = XCreateSimpleWindow(display, root, 0, 0, width, height, 0, 0,
                                     BlackPixel(display, DefaultScreen(display)));
    }
    XStoreName(display, window, "saver host");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    std::signal(SIGTERM, onTerm);
    // The connection stays open (and the window with it) until killed; the
    // events are read so the server never waits on this client.
    while (!stopping) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        usleep(20000);
    }
    return 0;
}

// The server's own record of suspension is not readable, but its effect is:
// with a one-second timeout the saver turns on after a second of idleness
// unless a client suspends it.
int saverState(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "no MIT-SCREEN-SAVER extension\n");
        return 1;
    }
    XSetScreenSaver(display, 1, 0, DontPreferBlanking, AllowExposures);
    XResetScreenSaver(display);
    XSync(display, False);
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    bool turnedOn = false;
    for (int wait = 0; wait < 40 && !turnedOn; ++wait) {  // up to 4 s
        usleep(100000);
        XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
        turnedOn = info->state == ScreenSaverOn;
    }
    XFree(info);
    XForceScreenSaver(display, ScreenSaverReset);
    XSetScreenSaver(display, 0, 0, DefaultBlanking, DefaultExposures);
    XSync(display, False);
    std::printf("%s\n", turnedOn ? "active" : "suspended");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int result;
    if (std::strcmp(argv[1], "host") == 0 && argc >= 3)
        result = host(display, argv[2], argc > 3 && std::strcmp(argv[3], "input-only") == 0);
    else if (std::strcmp(argv[1], "saver-state") == 0)
        result = saverState(display);
    else
        result = usage();
    XCloseDisplay(display);
    return result;
}
