// Snapshots on a driver whose buffer swap leaves the back buffer undefined,
// as many GPU drivers do. This executable stands in its own SDL_GL_SwapWindow
// for SDL's: it records the frame being presented, swaps, then fills the back
// buffer with a colour no frame has. A snapshot read at any time other than
// between drawing and presenting a frame gets that colour.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <vector>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/frame_driver.h"
#include "app/standalone_program.h"
#include "app/text_overlay.h"
#include "app/window_proc.h"
#include "render/kaleidoscope.h"
#include "support/offscreen_video.h"
#include "support/snapshot_files.h"

namespace {

std::vector<unsigned char> lastPresented;
int swapCount = 0;

std::vector<unsigned char> readDrawable(SDL_Window* window) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

void wipeBackBuffer() {
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

bool allWipeColour(const std::vector<unsigned char>& rgb) {
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] != 255 || rgb[i + 1] != 0 || rgb[i + 2] != 255) return false;
    return true;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap sdlSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    lastPresented = readDrawable(window);
    sdlSwap(window);
    wipeBackBuffer();
    ++swapCount;
}

namespace {

// A real program window (offscreen video) with its scene and overlay font,
// in a fresh directory for the snapshot files.
class WipingSwapSnapshots : public SnapshotFiles {
protected:
    AppInstance application{nullptr, "OpenGL"};
    GlWindow record{};

    void SetUp() override {
        SnapshotFiles::SetUp();
        useOffscreenVideo();
        ASSERT_TRUE(registerWindowClass(application));
        record.appInstance = &application;
        record.title = "Glimmora";
        record.width = 328;
        record.height = 304;
        record.colorBits = 32;
        record.fullscreen = 0;
        currentWindow = &record;
        keepRunning = 1;
        fullscreenMode = 0;
        showStats = false;
        ASSERT_EQ(createGlWindow(record), 1);
        record.scene =
            new Kaleidoscope(requestedClientWidth(record), requestedClientHeight(record));
        overlayFont = new BitmapFont("Comic Sans MS", 12, FW_NORMAL);
        swapCount = 0;
    }

    void TearDown() override {
        delete overlayFont;
        overlayFont = nullptr;
        delete record.scene;
        record.scene = nullptr;
        destroyGlWindow(record);
        UnregisterClassA(application.className, application.instance);
        currentWindow = nullptr;
        SnapshotFiles::TearDown();
    }

    void pressKey(WPARAM key) { windowProc(record.windowHandle, WM_KEYDOWN, key, 1); }

    // The saved picture, bottom row first as GL reads it; empty when the
    // file is missing or unreadable.
    static std::vector<unsigned char> savedPicture(const std::string& name) {
        PngPicture picture;
        if (!readPngPicture(name, picture)) return {};
        return topRowFirst(picture.rgb, picture.width, picture.height);
    }
};

// P between frames, with and without the overlay, once and twice: every file
// is the frame the next swap presented, and none shows the wiped buffer.
TEST_F(WipingSwapSnapshots, SnapshotIsTheFramePresentedAfterTheKey) {
    struct Case {
        bool overlay;
        int presses;
        std::vector<std::string> names;
    } cases[] = {{false, 1, {"snap_320_x_240_1.png"}},
                 {true, 1, {"snap_320_x_240_2.png"}},
                 {false, 2, {"snap_320_x_240_3.png", "snap_320_x_240_4.png"}}};
    drawFrame(record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        showStats = c.overlay;
        drawFrame(record);
        for (int press = 0; press < c.presses; ++press) pressKey('P');
        int swapsBefore = swapCount;
        drawFrame(record);
        ASSERT_EQ(swapCount, swapsBefore + 1);
        ASSERT_FALSE(allWipeColour(lastPresented));
        for (const std::string& name : c.names) {
            std::vector<unsigned char> saved = savedPicture(name);
            ASSERT_EQ(saved.size(), lastPresented.size()) << name;
            EXPECT_TRUE(saved == lastPresented) << name << " is not the frame presented";
        }
    }
    EXPECT_EQ(fileNames().size(), 4u);
}

// P and then Escape before a frame is drawn: the loop ends only after the
// frame the snapshot asked for has been drawn, presented and saved.
TEST_F(WipingSwapSnapshots, SnapshotAskedForJustBeforeQuitStillGetsItsFrame) {
    drawFrame(record);
    PostMessageA(record.windowHandle, WM_KEYDOWN, 'P', 1);
    PostMessageA(record.windowHandle, WM_KEYDOWN, VK_ESCAPE, 1);
    int swapsBefore = swapCount;
    FrameHost host;
    host.messagesOf = record.windowHandle;
    EXPECT_EQ(runFrameLoop(record, host), FrameLoopEnd::quit);
    EXPECT_EQ(keepRunning, 0);
    EXPECT_EQ(swapCount, swapsBefore + 1);
    std::vector<unsigned char> saved = savedPicture("snap_320_x_240_1.png");
    ASSERT_EQ(saved.size(), lastPresented.size());
    EXPECT_TRUE(saved == lastPresented);
    EXPECT_EQ(record.snapshotsRequested, 0);
}

}  // namespace
