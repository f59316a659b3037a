// The scene in a web page: the standalone program's window on the page's
// canvas, run by the frame driver one turn per animation frame. A browser
// cannot block, so the waits of the desktop loop become the time between
// animation frames: a frame is drawn at the first animation frame at or
// after its due time, one interval of the scene's pace after the last one's
// (so the page keeps the pace on any display's rate, and draws at every
// animation frame when it cannot), and a hidden tab gets no animation
// frames at all. Snapshots land in the page's memory file system and are
// handed to the browser as downloads.
//
// A live page draws at the pixel ratio its frames can hold (drawing_ratio.h):
// the canvas's drawing buffer takes that share of the device's pixels, and
// a frame with a snapshot asked for takes all of them.
//
// The page's address (page_address.h) may ask for a still: a scene seeded
// with calendar second SEED on a clock that moves 1/30 s a frame, its keys
// pressed before its first frame, which is the only one drawn, at the
// device's pixels. It may ask for a look too (reflections, mirrors, glow,
// seed), which a new window gets as the keys would give it. The page's own
// controls (its bar of buttons, swipes, the share key) reach the window
// through the functions exported at the end, as keys do; the page is told
// when the scene starts and stops drawing (Module.drawingChanged).
#include <dirent.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <page_canvas.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/standalone_program.h"
#include "app/web/drawing_ratio.h"
#include "app/web/page_address.h"
#include "app/web/web_host.h"
#include "render/kaleidoscope.h"

namespace {

// Animation frames come at the display's rate; one due within this many
// milliseconds is drawn now rather than a whole refresh later.
const double frameSlackMs = 4;
// No animation frame for this long: the page was stopped (the browser's
// debugger, a device asleep with the page shown), and the frames before
// have nothing to say about the ones after. A page hidden is told apart
// by the browser.
const double pauseMs = 5000;

struct WebHost {
    AppInstance application;
    GlWindow window;
    FrameHost frames;
    PageAddress address;
    // The pattern's seed, shared with the look: the calendar second (modulo
    // 256) a scene without one in the address would have taken.
    int seed = 0;
    // The look's query the page last asked for; kept for the page to read.
    std::string lookText;
    // The still's clock: frames drawn, each 1/30 s on from the last.
    int64_t stillFrames = 0;
    // When the next frame is due and when the last one ended, in the page's
    // milliseconds.
    double nextFrameDue = 0;
    double lastFrameEnd = -1e9;
    // When the last animation frame's turn ended, and how many times the
    // page had been hidden then.
    double lastTurnEnd = 0;
    unsigned timesHidden = 0;
    // The pixels a live page draws, and the size last drawn at; held at all
    // of the device's while a test measures the canvas.
    DrawingRatio ratio;
    bool allPixelsHeld = false;
    int drawnWidth = 0;
    int drawnHeight = 0;
    // The ratio under the statistics overlay, as drawn into the text.
    double shownRatio = 0;
    double shownDevice = 0;
    char ratioLine[64] = "";
    // Frames drawn, and the milliseconds their drawing took, since the page
    // opened; the page reads them for its figures.
    unsigned frameCount = 0;
    double drawingMs = 0;
    double firstFrameAt = -1;
};

const int64_t stillCounterFrequency = 1000;

// The search part of the page's address, no longer than `limit` characters
// (a longer one is cut one past it, so that its length shows).
EM_JS(char*, readAddressQuery, (int limit), {
    var value = location.search.slice(0, limit + 1);
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});

PageAddress addressOfPage() {
    char* query = readAddressQuery(static_cast<int>(maxQueryLength));
    PageAddress address = parsePageAddress(query ? query : "");
    std::free(query);
    // Each on a line of its own: the page shows each as one console warning.
    for (const std::string& warning : address.warnings)
        std::fprintf(stderr, "glimmora: address: %s\n", warning.c_str());
    return address;
}

EM_JS(void, offerDownload, (const char* name), {
    var path = UTF8ToString(name);
    var bytes = FS.readFile(path);
    var link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {
        type:
            "image/png"
    }));
    link.download = path;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(
        function() { URL.revokeObjectURL(link.href); }, 10000);
});

// Hands each snapshot the frame wrote to the browser, then forgets the file.
void offerSnapshots() {
    std::vector<std::string> names;
    if (DIR* directory = opendir(".")) {
        while (dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name.rfind("snap_", 0) == 0 && name.size() > 4 &&
                name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(name);
        }
        closedir(directory);
    }
    for (const std::string& name : names) {
        offerDownload(name.c_str());
        std::remove(name.c_str());
    }
}

// Tells the page's script whether the scene is drawing: from a live page's
// first frame until the scene ends.
EM_JS(void, tellPageDrawing, (int drawing), {
    if (Module.drawingChanged) Module.drawingChanged(drawing != 0);
});

// Just before a frame: the drawing buffer at the pixels this frame takes
// (all of the device's for a still and for a frame with a snapshot), the
// measuring started again at a new size, and the ratio's line under the
// statistics brought up to date.
void beforeFrame(GlWindow& window, void* context) {
    WebHost& host = *static_cast<WebHost*>(context);
    const bool allPixels =
        host.address.still || host.allPixelsHeld || window.snapshotsRequested > 0;
    const double share = allPixels ? 1 : host.ratio.share();
    if (share != platform::canvasPixelShare()) platform::setCanvasPixelShare(share);
    if (window.scene &&
        (window.scene->width != host.drawnWidth || window.scene->height != host.drawnHeight)) {
        host.drawnWidth = window.scene->width;
        host.drawnHeight = window.scene->height;
        host.ratio.restart();
    }
    const double device = platform::devicePixelRatio();
    const double ratio = device * platform::canvasPixelShare();
    if (ratio != host.shownRatio || device != host.shownDevice) {
        host.shownRatio = ratio;
        host.shownDevice = device;
        std::snprintf(host.ratioLine, sizeof host.ratioLine, "pixel ratio %.2f of %.2f", ratio,
                      device);
    }
}

bool openWindow(WebHost& host) {
    // The page is the desktop, and the window covers it.
    RECT page = {0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &page);
    host.window.width = page.right - page.left;
    host.window.height = page.bottom - page.top;
    fullscreenMode = 1;
    // The glow summed by the program and added in one pass: twelve passes
    // over the page's pixels cost far more in a browser that draws in
    // software, and the page is not held to the desktop driver's exact
    // filtering. A page has no second thread to sum it on.
    SceneOptions options;
    options.glowMethod = FastGlowMethod::summedImage;
    options.sumGlowOnThread = false;
    options.magnifiedTilesOwnFilter = false;
    if (host.address.still) {
        resetFrameClock();
        host.stillFrames = 0;
        WebHost* clock = &host;
        const int64_t seed = host.address.stillSeconds;
        options.time =
            TimeSource{[clock] { return clock->stillFrames * stillCounterFrequency / 30; },
                       [] { return stillCounterFrequency; }, [seed] { return seed; }};
    } else {
        // The system's clock, seeded as it would be, but with a seed the page
        // knows, so that it can share it.
        const int64_t seed = host.seed;
        options.time = systemTimeSource();
        options.time.calendarSeconds = [seed] { return seed; };
    }
    // A still has no line of the page's under its statistics: it is drawn
    // as the gallery draws it.
    host.window.statisticsLine = host.address.still ? nullptr : host.ratioLine;
    host.ratio.restart();
    if (!openProgramWindow(host.window, options)) return false;
    host.frames.messagesOf = host.window.windowHandle;
    host.frames.beforeFrame = beforeFrame;
    host.frames.context = &host;
    // The look's keys, then the still's, come as the user's would, taken
    // before the first frame.
    std::vector<int> keys = lookKeys(host.address.look);
    keys.insert(keys.end(), host.address.keys.begin(), host.address.keys.end());
    for (int key : keys) PostMessageA(host.window.windowHandle, WM_KEYDOWN, key, 1);
    return true;
}

// The scene's pace in frames a second; a window without a scene paces
// itself at a new scene's first delay.
double paceOf(const GlWindow& window) {
    if (window.scene && window.scene->targetFps > 0) return window.scene->targetFps;
    return 1000.0 / initialFrameDelayMs;
}

// Draws the frame that is due, if one is; false once the scene has ended.
bool drawWhenDue(WebHost& host, double now) {
    if (now + frameSlackMs < host.nextFrameDue) return true;
    // A still is drawn once; keys after it are taken, but only a snapshot
    // asked for draws another frame (with what they changed).
    if (host.address.still && host.frameCount > 0) {
        if (dispatchWaitingMessages(host.window.windowHandle))
            PostMessageA(host.window.windowHandle, WM_QUIT, 0, 0);
        else if (host.window.snapshotsRequested == 0)
            return true;
    }
    if (host.address.still) ++host.stillFrames;
    const FrameTurn turn = runFrameTurn(host.window, host.frames);
    // A P among the messages this turn took was served by its frame.
    if (turn != FrameTurn::hidden) offerSnapshots();
    switch (turn) {
    case FrameTurn::drew: {
        host.lastFrameEnd = emscripten_get_now();
        host.drawingMs += host.lastFrameEnd - now;
        // A live page's ratio follows its frames; a new step is taken as the
        // next frame is drawn (beforeFrame).
        if (!host.address.still && !host.allPixelsHeld)
            host.ratio.frameDrawn(now, paceOf(host.window), platform::devicePixelRatio());
        // One interval on from this frame's due time: late frames are made
        // up for within an interval, and a page further behind starts the
        // schedule again rather than draw the frames it missed.
        const double interval = 1000 / paceOf(host.window);
        host.nextFrameDue =
            now > host.nextFrameDue + interval ? now + interval : host.nextFrameDue + interval;
        if (host.frameCount++ == 0) {
            host.firstFrameAt = host.lastFrameEnd;
            if (!host.address.still) tellPageDrawing(1);
        }
        return true;
    }
    case FrameTurn::hidden:
        return true;
    case FrameTurn::quit:
    case FrameTurn::hostEnded:
        closeProgramWindow(host.window);
        // A toggle makes a fresh window with a fresh pattern; a quit ends
        // the animation and leaves the last frame on the page.
        if (keepRunning && openWindow(host)) return true;
        currentWindow = nullptr;
        if (!host.address.still) tellPageDrawing(0);
        return false;
    }
    return true;
}

EM_BOOL onAnimationFrame(double, void* data) {
    WebHost& host = *static_cast<WebHost*>(data);
    // The page's own clock when this turn starts (the animation frame's
    // time may lie before the end of the turn before).
    const double now = emscripten_get_now();
    const unsigned timesHidden = platform::timesPageHidden();
    if (timesHidden != host.timesHidden || now - host.lastTurnEnd > pauseMs) {
        // Back from being hidden or stopped: the frames before say nothing
        // of the ones to come, and the next is due now.
        host.timesHidden = timesHidden;
        host.ratio.restart();
        host.nextFrameDue = now;
    }
    const bool goOn = drawWhenDue(host, now);
    host.lastTurnEnd = emscripten_get_now();
    return goOn ? EM_TRUE : EM_FALSE;
}

// The page's one host: it lives as long as the page.
WebHost& webHost() {
    static WebHost* host = new WebHost();
    return *host;
}

}  // namespace

// Figures for the page: frames drawn, the milliseconds their drawing took,
// and when the first one ended (the page's clock, -1 before it).
extern "C" EMSCRIPTEN_KEEPALIVE unsigned glimmoraFrameCount() { return webHost().frameCount; }
extern "C" EMSCRIPTEN_KEEPALIVE double glimmoraDrawingMs() { return webHost().drawingMs; }
extern "C" EMSCRIPTEN_KEEPALIVE double glimmoraFirstFrameAt() { return webHost().firstFrameAt; }
// The bytes of the page's WebAssembly memory, which only grows.
extern "C" EMSCRIPTEN_KEEPALIVE double glimmoraMemoryBytes() {
    return static_cast<double>(__builtin_wasm_memory_size(0)) * 65536;
}
// The drawing buffer's pixels per CSS pixel now, and the frames a second of
// the last second the page measured (0 before one, and for a still).
extern "C" EMSCRIPTEN_KEEPALIVE double glimmoraPixelRatio() {
    return platform::devicePixelRatio() * platform::canvasPixelShare();
}
extern "C" EMSCRIPTEN_KEEPALIVE double glimmoraMeasuredRate() { return webHost().ratio.lastRate(); }
// 1 holds the page at all of the device's pixels from its next frame on
// (for a test that measures the canvas), 0 lets its frames decide again.
extern "C" EMSCRIPTEN_KEEPALIVE void glimmoraHoldAllPixels(int hold) {
    WebHost& host = webHost();
    host.allPixelsHeld = hold != 0;
    host.ratio.restart();
}
// 1 when the page draws a still.
extern "C" EMSCRIPTEN_KEEPALIVE int glimmoraIsStill() { return webHost().address.still ? 1 : 0; }

// A key from the page's own controls, taken as a typed one is.
extern "C" EMSCRIPTEN_KEEPALIVE void glimmoraPress(int key) {
    WebHost& host = webHost();
    if (currentWindow && host.window.windowHandle && key > 0 && key < 256)
        PostMessageA(host.window.windowHandle, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
}

// The current look as the share address's query (without '?'), empty
// before the scene is made; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* glimmoraLookQuery() {
    WebHost& host = webHost();
    const Kaleidoscope* scene = currentWindow ? host.window.scene : nullptr;
    const int seed = host.address.still
                         ? static_cast<int>(((host.address.stillSeconds % 256) + 256) % 256)
                         : host.seed;
    host.lookText =
        scene ? lookQuery(scene->nbrReflections, !scene->mirrorsOff, !scene->glowOff, seed)
              : std::string();
    return host.lookText.c_str();
}

int runWebHost() {
    WebHost& host = webHost();
    host.address = addressOfPage();
    if (host.address.look.hasSeed) {
        host.seed = host.address.look.seed;
    } else {
        const int64_t now = systemTimeSource().calendarSeconds();
        host.seed = static_cast<int>(((now % 256) + 256) % 256);
    }
    startShell(ShellStart{GetModuleHandleA(nullptr), 0, 0, 1}, host.application, host.window);
    if (!registerWindowClass(host.application) || !openWindow(host)) {
        MessageBoxA(nullptr, "Error Creating OpenGL Window", "Error", MB_OK);
        return 1;
    }
    emscripten_request_animation_frame_loop(onAnimationFrame, &host);
    return 0;
}
