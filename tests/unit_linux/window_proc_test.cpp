#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/frame_driver.h"
#include "app/standalone_program.h"
#include "app/shell_start.h"
#include "app/window_proc.h"
#include "render/kaleidoscope.h"
#include "support/manual_clock.h"
#include "support/offscreen_video.h"

namespace {

// A real program window (offscreen video) with its GL context and a real
// scene, driven by messages handed straight to windowProc.
class WindowProcTest : public ::testing::Test {
protected:
    AppInstance application{};
    GlWindow record{};

    void SetUp() override {
        useOffscreenVideo();
        startShell(ShellStart{nullptr, 328, 304, 0}, application, record);
        ASSERT_TRUE(registerWindowClass(application));
        ASSERT_EQ(createGlWindow(record), 1);
        record.scene =
            new Kaleidoscope(requestedClientWidth(record), requestedClientHeight(record));
    }

    void TearDown() override {
        delete record.scene;
        record.scene = nullptr;
        destroyGlWindow(record);
        UnregisterClassA(application.className, application.instance);
        currentWindow = nullptr;
    }

    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        return windowProc(record.windowHandle, message, wParam, lParam);
    }

    // The next message queued for the window, or WM_NULL when there is none.
    UINT nextQueued() {
        MSG message;
        if (!PeekMessageA(&message, record.windowHandle, 0, 0, PM_REMOVE)) return WM_NULL;
        return message.message;
    }
};

TEST_F(WindowProcTest, CreationBindsTheRecordAndForwardsTheClientSize) {
    EXPECT_EQ(GetWindowLongPtrA(record.windowHandle, GWLP_USERDATA),
              reinterpret_cast<LONG_PTR>(&record));
    EXPECT_EQ(record.visible, 1);
    RECT client;
    ASSERT_TRUE(GetClientRect(record.windowHandle, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
}

struct SizeCase {
    WPARAM kind;
    int width;
    int height;
    LRESULT result;
    int visibleAfter;
    bool reachesScene;
};

TEST_F(WindowProcTest, SizeMessagesSetVisibilityAndReachTheScene) {
    const SizeCase cases[] = {
        {SIZE_MINIMIZED, 0, 0, 0, 0, false},   {SIZE_RESTORED, 200, 100, 0, 1, true},
        {SIZE_MINIMIZED, 0, 0, 0, 0, false},   {SIZE_MAXIMIZED, 300, 150, 0, 1, true},
        {SIZE_MAXSHOW, 50, 60, 0, 1, false},   {SIZE_MAXHIDE, 70, 80, 0, 1, false},
        {SIZE_RESTORED, 65535, 1, 0, 1, true},  // both words are unsigned
    };
    for (const SizeCase& c : cases) {
        int widthBefore = record.scene->width;
        int heightBefore = record.scene->height;
        EXPECT_EQ(send(WM_SIZE, c.kind, MAKELPARAM(c.width, c.height)), c.result);
        EXPECT_EQ(record.visible, c.visibleAfter) << "kind " << c.kind;
        EXPECT_EQ(record.scene->width, c.reachesScene ? c.width : widthBefore) << "kind " << c.kind;
        EXPECT_EQ(record.scene->height, c.reachesScene ? c.height : heightBefore);
    }
}

TEST_F(WindowProcTest, EscapeAndCloseQuitWithoutDestroyingTheWindow) {
    for (UINT quitMessage : {UINT(WM_CLOSE), UINT(WM_KEYDOWN)}) {
        keepRunning = 1;
        EXPECT_EQ(send(quitMessage, quitMessage == WM_KEYDOWN ? VK_ESCAPE : 0), 0);
        EXPECT_EQ(keepRunning, 0);
        EXPECT_EQ(nextQueued(), UINT(WM_QUIT));
        EXPECT_EQ(nextQueued(), UINT(WM_NULL));
        EXPECT_EQ(GetWindowLongPtrA(record.windowHandle, GWLP_USERDATA),
                  reinterpret_cast<LONG_PTR>(&record));
    }
}

// The window manager's close arrives as SC_CLOSE, which the default
// procedure turns into WM_CLOSE: a quit, not a destroyed window.
TEST_F(WindowProcTest, SystemCloseBecomesAQuitRequest) {
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_CLOSE), 0);
    EXPECT_EQ(keepRunning, 0);
    EXPECT_EQ(nextQueued(), UINT(WM_QUIT));
    EXPECT_NE(GetWindowLongPtrA(record.windowHandle, GWLP_USERDATA), 0);
}

TEST_F(WindowProcTest, ScreenSaverAndMonitorPowerAreRefused) {
    for (WPARAM command : {WPARAM(SC_SCREENSAVE), WPARAM(SC_MONITORPOWER),
                           WPARAM(SC_MONITORPOWER | 0x2), WPARAM(SC_SCREENSAVE | 0xF)}) {
        EXPECT_EQ(send(WM_SYSCOMMAND, command, 2), 0);
        EXPECT_EQ(nextQueued(), UINT(WM_NULL));
    }
    EXPECT_EQ(keepRunning, 1);
}

TEST_F(WindowProcTest, F1PostsTheToggleWhichFlipsTheModeAndEndsTheLoop) {
    EXPECT_EQ(send(WM_KEYDOWN, VK_F1), 0);
    MSG toggle;
    ASSERT_TRUE(PeekMessageA(&toggle, record.windowHandle, 0, 0, PM_REMOVE));
    EXPECT_EQ(toggle.message, MSG_TOGGLE_FULLSCREEN);
    EXPECT_EQ(fullscreenMode, 0);  // only the toggle message flips it

    DispatchMessageA(&toggle);
    EXPECT_EQ(fullscreenMode, 1);
    EXPECT_EQ(keepRunning, 1);
    EXPECT_EQ(nextQueued(), UINT(WM_QUIT));

    EXPECT_EQ(send(MSG_TOGGLE_FULLSCREEN, 0), 0);
    EXPECT_EQ(fullscreenMode, 0);
    EXPECT_EQ(nextQueued(), UINT(WM_QUIT));
}

TEST_F(WindowProcTest, TFlipsTheStatisticsOnEveryKeyDown) {
    LPARAM autoRepeat = 1 | (LPARAM(1) << 30);
    EXPECT_EQ(send(WM_KEYDOWN, 'T'), 0);
    EXPECT_TRUE(showStats);
    EXPECT_EQ(send(WM_KEYDOWN, 'T', autoRepeat), 0);
    EXPECT_FALSE(showStats);
    EXPECT_EQ(send(WM_KEYUP, 'T'), 0);
    EXPECT_FALSE(showStats);
}

TEST_F(WindowProcTest, OtherKeysGoToTheScene) {
    EXPECT_EQ(send(WM_KEYDOWN, '5'), 0);
    EXPECT_FLOAT_EQ(record.scene->nbrReflections, 13.0f);
    EXPECT_EQ(send(WM_KEYDOWN, 'M'), 0);
    EXPECT_TRUE(record.scene->mirrorsOff);
    // Key-ups and keys without a command change nothing.
    for (WPARAM key : {WPARAM('9'), WPARAM(VK_NUMPAD0 + 5), WPARAM('Q')})
        EXPECT_EQ(send(WM_KEYDOWN, key), 0);
    EXPECT_EQ(send(WM_KEYUP, '7'), 0);
    EXPECT_EQ(send(WM_KEYUP, VK_ESCAPE), 0);
    EXPECT_FLOAT_EQ(record.scene->nbrReflections, 13.0f);
    EXPECT_TRUE(record.scene->mirrorsOff);
    EXPECT_EQ(keepRunning, 1);
}

// A code of 256 or more is not a key the window knows, even when its low
// byte is one.
TEST_F(WindowProcTest, KeyCodesFrom256UpAreNotCommands) {
    for (WPARAM code : {WPARAM(0x100 + VK_ESCAPE), WPARAM(0x100 + VK_LEFT), WPARAM(0x100 + 'T'),
                        WPARAM(0x100 + VK_F1)}) {
        EXPECT_EQ(send(WM_KEYDOWN, code), 0);
        EXPECT_EQ(send(WM_KEYUP, code), 0);
    }
    EXPECT_EQ(keepRunning, 1);
    EXPECT_FALSE(showStats);
    EXPECT_FLOAT_EQ(record.scene->nbrReflections, 10.0f);
    EXPECT_EQ(nextQueued(), UINT(WM_NULL));
}

// A scene that could not be made is never used: its keys and sizes are
// ignored, the window's own commands still work.
TEST_F(WindowProcTest, AWindowWithoutASceneTakesOnlyItsOwnCommands) {
    delete record.scene;
    record.scene = nullptr;
    EXPECT_EQ(send(WM_KEYDOWN, VK_LEFT), 0);
    EXPECT_EQ(send(WM_KEYDOWN, 'P'), 0);
    EXPECT_EQ(send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10)), 0);
    EXPECT_EQ(send(WM_KEYDOWN, 'T'), 0);
    EXPECT_TRUE(showStats);
    drawFrame(record);  // draws nothing, still presents and paces
}

}  // namespace

namespace {

// One turn of the frame loop, as a host that cannot block runs it: keys
// waiting are taken before the frame, a minimised window draws nothing, and
// WM_QUIT or the host's end stop the turn before any frame.
TEST_F(WindowProcTest, OneTurnOfTheFrameLoopTakesKeysThenDrawsOrStops) {
    // A clock that stands still: each frame drawn counts one.
    delete record.scene;
    ManualClock clock;
    SceneOptions options;
    options.time = clock.source();
    record.scene = new Kaleidoscope(320, 240, options);
    FrameHost host;
    host.messagesOf = record.windowHandle;
    const int framesBefore = record.scene->frameCount;
    PostMessageA(record.windowHandle, WM_KEYDOWN, '1', 1);
    EXPECT_EQ(runFrameTurn(record, host), FrameTurn::drew);
    EXPECT_FLOAT_EQ(record.scene->nbrReflections, 5.0f);
    EXPECT_EQ(record.scene->frameCount, framesBefore + 1);

    send(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(runFrameTurn(record, host), FrameTurn::hidden);
    EXPECT_EQ(record.scene->frameCount, framesBefore + 1);
    send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));

    struct Ending {
        bool ended;
    } ending{true};
    host.context = &ending;
    host.ended = [](GlWindow&, void* context) { return static_cast<Ending*>(context)->ended; };
    EXPECT_EQ(runFrameTurn(record, host), FrameTurn::hostEnded);
    ending.ended = false;
    PostMessageA(record.windowHandle, WM_QUIT, 0, 0);
    EXPECT_EQ(runFrameTurn(record, host), FrameTurn::quit);
    EXPECT_EQ(record.scene->frameCount, framesBefore + 1);
    delete record.scene;
    record.scene = nullptr;
}

// A host's hook before a frame runs once the keys waiting are taken and just
// before the frame, which has the size the hook gives it (a page gives its
// snapshots all of the device's pixels there); a minimised window's turn
// does not call it.
TEST_F(WindowProcTest, TheHostsHookBeforeAFrameFollowsTheKeysAndSizesTheFrame) {
    delete record.scene;
    ManualClock clock;
    SceneOptions options;
    options.time = clock.source();
    record.scene = new Kaleidoscope(320, 240, options);
    struct Seen {
        int calls = 0;
        float reflections = 0;
    } seen;
    FrameHost host;
    host.messagesOf = record.windowHandle;
    host.context = &seen;
    host.beforeFrame = [](GlWindow& window, void* context) {
        Seen& seen = *static_cast<Seen*>(context);
        ++seen.calls;
        seen.reflections = window.scene->nbrReflections;
        windowProc(window.windowHandle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(160, 120));
    };
    const int framesBefore = record.scene->frameCount;
    PostMessageA(record.windowHandle, WM_KEYDOWN, '1', 1);
    EXPECT_EQ(runFrameTurn(record, host), FrameTurn::drew);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FLOAT_EQ(seen.reflections, 5.0f);
    EXPECT_EQ(record.scene->width, 160);
    EXPECT_EQ(record.scene->height, 120);
    EXPECT_EQ(record.scene->frameCount, framesBefore + 1);

    send(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(runFrameTurn(record, host), FrameTurn::hidden);
    EXPECT_EQ(seen.calls, 1);
    send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
    delete record.scene;
    record.scene = nullptr;
}

// Several windows of one thread (a screen saver's monitors), each with its own
// context and scene: a turn draws every visible window once, a minimised one
// not at all, and the wait after it is the shortest of the drawn windows'
// delays; with none visible nothing is drawn and no wait is given.
TEST_F(WindowProcTest, OneTurnOfSeveralWindowsDrawsTheVisibleOnesAndWaitsTheShortestDelay) {
    // A clock that stands still: the scenes' delays stay as set.
    ManualClock clock;
    SceneOptions options;
    options.time = clock.source();
    delete record.scene;
    record.scene = new Kaleidoscope(320, 240, options);
    GlWindow second = record;
    second.scene = nullptr;
    second.windowHandle = nullptr;
    second.deviceContext = nullptr;
    second.glContext = nullptr;
    ASSERT_EQ(createGlWindow(second), 1);
    second.scene = new Kaleidoscope(320, 240, options);
    record.scene->frameDelayMs = 12;
    second.scene->frameDelayMs = 30;
    const std::vector<GlWindow*> windows{&record, &second};
    const int firstFrames = record.scene->frameCount;
    const int secondFrames = second.scene->frameCount;
    FrameHost host;

    DWORD delay = 0;
    EXPECT_EQ(runFrameTurn(windows, host, &delay), FrameTurn::drew);
    EXPECT_EQ(delay, 12u);
    EXPECT_EQ(record.scene->frameCount, firstFrames + 1);
    EXPECT_EQ(second.scene->frameCount, secondFrames + 1);

    // The minimised window's shorter delay no longer counts.
    send(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(runFrameTurn(windows, host, &delay), FrameTurn::drew);
    EXPECT_EQ(delay, 30u);
    EXPECT_EQ(record.scene->frameCount, firstFrames + 1);
    EXPECT_EQ(second.scene->frameCount, secondFrames + 2);

    windowProc(second.windowHandle, WM_SIZE, SIZE_MINIMIZED, 0);
    delay = 0;
    EXPECT_EQ(runFrameTurn(windows, host, &delay), FrameTurn::hidden);
    EXPECT_EQ(delay, 0u);
    EXPECT_EQ(second.scene->frameCount, secondFrames + 2);

    // Each scene goes while its own context is current.
    wglMakeCurrent(second.deviceContext, second.glContext);
    delete second.scene;
    destroyGlWindow(second);
    wglMakeCurrent(record.deviceContext, record.glContext);
    delete record.scene;
    record.scene = nullptr;
}

}  // namespace
