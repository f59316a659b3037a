// The scene in a web page: the standalone program's window on the page's
// canvas, run by the frame driver one turn per animation frame. A browser
// cannot block, so the waits of the desktop loop become the time between
// animation frames: the next frame is drawn once the scene's delay has
// passed since the last one ended, and a hidden tab gets no animation frames
// at all. Snapshots land in the page's memory file system and are handed to
// the browser as downloads.
//
// An address with `?still=SEED` draws the gallery's kind of picture: a scene
// seeded with calendar second SEED on a clock that moves 1/30 s a frame, the
// keys of `keys=` (names joined by commas: a letter or digit, Left, Right,
// Up, Down, each with an optional *COUNT) pressed before its first frame,
// which is the only one drawn.
#include <dirent.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/standalone_program.h"
#include "app/web/web_host.h"
#include "render/kaleidoscope.h"

namespace {

// Animation frames come at the display's rate; one due within this many
// milliseconds is drawn now rather than a whole refresh later.
const double frameSlackMs = 4;

// The page's address's settings for a still.
struct StillRequest {
    bool wanted = false;
    int64_t seedSeconds = 0;
    std::vector<int> keys;
};

struct WebHost {
    AppInstance application;
    GlWindow window;
    FrameHost frames;
    StillRequest still;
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

// The value of a parameter of the page's address, or empty.
EM_JS(char*, readAddressParameter, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value == null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});

std::string addressParameter(const char* name) {
    char* value = readAddressParameter(name);
    if (!value) return std::string();
    std::string text = value;
    std::free(value);
    return text;
}

// The virtual key of one name of `keys=`, 0 for none.
int keyNamed(const std::string& name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    static const struct {
        const char* name;
        int key;
    } named[] = {{"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP}, {"Down", VK_DOWN}};
    for (const auto& entry : named)
        if (name == entry.name) return entry.key;
    return 0;
}

std::vector<int> keysNamed(const std::string& list) {
    std::vector<int> keys;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        int count = 1;
        const size_t star = item.find('*');
        if (star != std::string::npos) {
            count = std::atoi(item.c_str() + star + 1);
            item.resize(star);
        }
        const int key = keyNamed(item);
        for (int i = 0; key && i < count; ++i) keys.push_back(key);
        start = end + 1;
    }
    return keys;
}

StillRequest stillFromAddress() {
    StillRequest still;
    const std::string seed = addressParameter("still");
    if (seed.empty()) return still;
    still.wanted = true;
    still.seedSeconds = std::atoll(seed.c_str());
    still.keys = keysNamed(addressParameter("keys"));
    return still;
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
    if (host.still.wanted) {
        resetFrameClock();
        host.stillFrames = 0;
        WebHost* clock = &host;
        const int64_t seed = host.still.seedSeconds;
        options.time =
            TimeSource{[clock] { return clock->stillFrames * stillCounterFrequency / 30; },
                       [] { return stillCounterFrequency; }, [seed] { return seed; }};
    }
    if (!openProgramWindow(host.window, options)) return false;
    host.frames.messagesOf = host.window.windowHandle;
    // The still's keys come as the user's would, taken before its frame.
    for (int key : host.still.keys) PostMessageA(host.window.windowHandle, WM_KEYDOWN, key, 1);
    return true;
}

EM_BOOL onAnimationFrame(double now, void* data) {
    WebHost& host = *static_cast<WebHost*>(data);
    if (now - host.lastFrameEnd + frameSlackMs < frameDelayMs(host.window)) return EM_TRUE;
    // A still is drawn once; keys after it still work, without new frames.
    if (host.still.wanted && host.frameCount > 0 && host.window.snapshotsRequested == 0)
        return EM_TRUE;
    if (host.still.wanted) ++host.stillFrames;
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

int runWebHost() {
    WebHost& host = webHost();
    host.still = stillFromAddress();
    startShell(ShellStart{GetModuleHandleA(nullptr), 0, 0, 1}, host.application, host.window);
    if (!registerWindowClass(host.application) || !openWindow(host)) {
        MessageBoxA(nullptr, "Error Creating OpenGL Window", "Error", MB_OK);
        return 1;
    }
    emscripten_request_animation_frame_loop(onAnimationFrame, &host);
    return 0;
}
