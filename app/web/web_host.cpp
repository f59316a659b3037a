// The scene in a web page: the standalone program's window on the page's
// canvas, run by the frame driver one turn per animation frame. A browser
// cannot block, so the waits of the desktop loop become the time between
// animation frames: the next frame is drawn once the scene's delay has
// passed since the last one ended, and a hidden tab gets no animation frames
// at all. Snapshots land in the page's memory file system and are handed to
// the browser as downloads.
//
// The page's address (page_address.h) may ask for a still: a scene seeded
// with calendar second SEED on a clock that moves 1/30 s a frame, its keys
// pressed before its first frame, which is the only one drawn. It may ask
// for a look too (reflections, mirrors, glow, seed), which a new window gets
// as the keys would give it. The page's own controls (its bar of buttons,
// swipes, the share key) reach the window through the functions exported
// at the end, as keys do.
#include <dirent.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/standalone_program.h"
#include "app/web/page_address.h"
#include "app/web/web_host.h"
#include "render/kaleidoscope.h"

namespace {

// Animation frames come at the display's rate; one due within this many
// milliseconds is drawn now rather than a whole refresh later.
const double frameSlackMs = 4;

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
    // When the last frame ended, in the page's milliseconds.
    double lastFrameEnd = -1e9;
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
    if (!openProgramWindow(host.window, options)) return false;
    host.frames.messagesOf = host.window.windowHandle;
    // The look's keys, then the still's, come as the user's would, taken
    // before the first frame.
    std::vector<int> keys = lookKeys(host.address.look);
    keys.insert(keys.end(), host.address.keys.begin(), host.address.keys.end());
    for (int key : keys) PostMessageA(host.window.windowHandle, WM_KEYDOWN, key, 1);
    return true;
}

EM_BOOL onAnimationFrame(double now, void* data) {
    WebHost& host = *static_cast<WebHost*>(data);
    if (now - host.lastFrameEnd + frameSlackMs < frameDelayMs(host.window)) return EM_TRUE;
    // A still is drawn once; keys after it are taken, but only a snapshot
    // asked for draws another frame (with what they changed).
    if (host.address.still && host.frameCount > 0) {
        if (dispatchWaitingMessages(host.window.windowHandle))
            PostMessageA(host.window.windowHandle, WM_QUIT, 0, 0);
        else if (host.window.snapshotsRequested == 0)
            return EM_TRUE;
    }
    if (host.address.still) ++host.stillFrames;
    const double started = emscripten_get_now();
    const FrameTurn turn = runFrameTurn(host.window, host.frames);
    // A P among the messages this turn took was served by its frame.
    if (turn != FrameTurn::hidden) offerSnapshots();
    switch (turn) {
    case FrameTurn::drew:
        host.lastFrameEnd = emscripten_get_now();
        host.drawingMs += host.lastFrameEnd - started;
        if (host.frameCount++ == 0) host.firstFrameAt = host.lastFrameEnd;
        return EM_TRUE;
    case FrameTurn::hidden:
        return EM_TRUE;
    case FrameTurn::quit:
    case FrameTurn::hostEnded:
        closeProgramWindow(host.window);
        // A toggle makes a fresh window with a fresh pattern; a quit ends
        // the animation and leaves the last frame on the page.
        if (keepRunning && openWindow(host)) return EM_TRUE;
        currentWindow = nullptr;
        return EM_FALSE;
    }
    return EM_TRUE;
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
