// X helpers for the end-to-end tests of the screen-saver mode:
//
//   glimmora_x_helper host WIDTHxHEIGHT [input-only|child]
//       makes and maps a window as a screen-saver host does, prints its id
//       (0x...) and keeps it until killed; "input-only" makes a window with
//       no visual to draw on, "child" a window inside a top-level window of
//       the same size (as a dialog holds its preview), and prints the
//       top-level window's id on a second line
//   glimmora_x_helper cover WINDOW|root
//       covers the window wholly with an opaque override-redirect window on
//       top of everything, prints its id and keeps it until killed
//   glimmora_x_helper saver-state
//       the X server's screen saver: "suspended" while a client suspends it
//       (XScreenSaverSuspend), "active" otherwise
//   glimmora_x_helper shot WINDOW|root FILE
//       writes what the window shows as an 8-bit RGB PNG (a plain GetImage:
//       unlike tools that grab the pointer, it works while a screen saver
//       holds the grabs)
//   glimmora_x_helper reaper LOG COMMAND...
//       runs COMMAND as a child subreaper: every descendant that ends
//       without a parent left to collect it (a hack whose host went first)
//       is collected here, and each ending is appended to LOG as
//       "PID exit CODE" or "PID signal NUMBER"; ends with COMMAND's status
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <png.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: glimmora_x_helper host WIDTHxHEIGHT [input-only|child] | cover WINDOW | "
                 "saver-state | shot WINDOW|root FILE | reaper LOG COMMAND...\n");
    return 2;
}

volatile std::sig_atomic_t stopping = 0;

void onTerm(int) { stopping = 1; }

// Keeps the connection open (and its windows with it) until killed; the
// events are read so the server never waits on this client.
int keepWindows(Display* display) {
    std::signal(SIGTERM, onTerm);
    while (!stopping) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        usleep(20000);
    }
    return 0;
}

enum class HostKind { plain, inputOnly, child };

int host(Display* display, const char* size, HostKind kind) {
    unsigned width = 0, height = 0;
    if (std::sscanf(size, "%ux%u", &width, &height) != 2 || width == 0 || height == 0)
        return usage();
    Window root = DefaultRootWindow(display);
    const unsigned long black = BlackPixel(display, DefaultScreen(display));
    Window window;
    Window topLevel = 0;
    if (kind == HostKind::inputOnly) {
        XSetWindowAttributes attributes = {};
        window = XCreateWindow(display, root, 0, 0, width, height, 0, 0, InputOnly, CopyFromParent,
                               0, &attributes);
    } else if (kind == HostKind::child) {
        topLevel = XCreateSimpleWindow(display, root, 0, 0, width, height, 0, 0, black);
        XStoreName(display, topLevel, "saver dialog");
        window = XCreateSimpleWindow(display, topLevel, 0, 0, width, height, 0, 0, black);
        XMapWindow(display, window);
    } else {
        window = XCreateSimpleWindow(display, root, 0, 0, width, height, 0, 0, black);
    }
    XStoreName(display, window, "saver host");
    XMapWindow(display, topLevel ? topLevel : window);
    XSync(display, False);
    std::printf("0x%lx\n", static_cast<unsigned long>(window));
    if (topLevel) std::printf("0x%lx\n", static_cast<unsigned long>(topLevel));
    std::fflush(stdout);
    return keepWindows(display);
}

// An override-redirect window is stacked above every other without a window
// manager's say, so the one below is wholly covered.
int cover(Display* display, const char* which) {
    const Window root = DefaultRootWindow(display);
    const Window target = std::strcmp(which, "root") == 0
                              ? root
                              : static_cast<Window>(std::strtoul(which, nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, target, &attributes)) return 1;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, root, 0, 0, &x, &y, &child);
    XSetWindowAttributes settings = {};
    settings.override_redirect = True;
    settings.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window window =
        XCreateWindow(display, root, x, y, attributes.width, attributes.height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &settings);
    XMapRaised(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    return keepWindows(display);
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

bool writePng(const char* path, int width, int height, const std::vector<unsigned char>& rgb) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

int shot(Display* display, const char* which, const char* path) {
    Window window = std::strcmp(which, "root") == 0
                        ? DefaultRootWindow(display)
                        : static_cast<Window>(std::strtoul(which, nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return 1;
    const int width = attributes.width, height = attributes.height;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
        }
    XDestroyImage(image);
    // Written beside the file and moved over it, so a reader never sees half.
    const std::string partial = std::string(path) + ".partial";
    if (!writePng(partial.c_str(), width, height, rgb)) return 1;
    return std::rename(partial.c_str(), path) == 0 ? 0 : 1;
}

int reaper(const char* logPath, char** command) {
    FILE* log = std::fopen(logPath, "a");
    if (!log || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror(logPath);
        return 1;
    }
    pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    int childStatus = 1;
    for (;;) {
        int status = 0;
        pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) {
            if (errno == EINTR) continue;
            break;  // no children left
        }
        if (WIFEXITED(status))
            std::fprintf(log, "%d exit %d\n", ended, WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            std::fprintf(log, "%d signal %d\n", ended, WTERMSIG(status));
        std::fflush(log);
        if (ended == child) childStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    std::fclose(log);
    return childStatus;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "reaper") == 0) return argc > 3 ? reaper(argv[2], argv + 3) : usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int result;
    if (std::strcmp(argv[1], "host") == 0 && argc >= 3) {
        const char* kind = argc > 3 ? argv[3] : "";
        result = host(display, argv[2],
                      std::strcmp(kind, "input-only") == 0 ? HostKind::inputOnly
                      : std::strcmp(kind, "child") == 0    ? HostKind::child
                                                           : HostKind::plain);
    } else if (std::strcmp(argv[1], "cover") == 0 && argc == 3) {
        result = cover(display, argv[2]);
    } else if (std::strcmp(argv[1], "saver-state") == 0) {
        result = saverState(display);
    } else if (std::strcmp(argv[1], "shot") == 0 && argc == 4) {
        result = shot(display, argv[2], argv[3]);
    } else {
        result = usage();
    }
    XCloseDisplay(display);
    return result;
}
