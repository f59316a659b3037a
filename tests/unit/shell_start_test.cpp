/*
 * Checks what startShell leaves in the two records it is given and in the global program state,
 * once for a full-screen and once for a windowed start. The records and several globals are first
 * given wrong values, so one that the call forgets to set fails its comparison.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/shell_start.h"
#include "assets/mask_image.h"

namespace {

struct StartCase {
    ShellStart start;
};

class ShellStartTest : public ::testing::TestWithParam<StartCase> {
protected:
    // startShell stores the address of the test's local window in currentWindow, which would
    // dangle after the test body if it were left.
    void TearDown() override {
        currentWindow = nullptr;
        programInstance = nullptr;
        keepRunning = 0;
        fullscreenMode = 1;
        showStats = false;
    }
};

}  // namespace

// Whatever an earlier run left in the records and the globals, the start
// leaves exactly what the outer loop's first pass expects.
TEST_P(ShellStartTest, SetsTheRecordsAndStateTheOuterLoopRunsOn) {
    const ShellStart& start = GetParam().start;
    AppInstance application{reinterpret_cast<HINSTANCE>(0x1), "stale"};
    GlWindow window;
    // A nonzero byte everywhere makes the pointers non-null and the numbers nonzero, so the zeros
    // expected below must come from startShell.
    std::memset(&window, 0x5a, sizeof(window));
    keepRunning = 0;
    // The opposite mode: 1 becomes 0 and 0 becomes 1.
    fullscreenMode = 1 - start.fullscreen;
    showStats = true;
    currentWindow = nullptr;

    startShell(start, application, window);

    EXPECT_EQ(currentWindow, &window);
    EXPECT_EQ(programInstance, start.instance);
    EXPECT_EQ(application.instance, start.instance);
    EXPECT_STREQ(application.className, "OpenGL");
    EXPECT_EQ(window.scene, nullptr);
    EXPECT_EQ(window.windowHandle, nullptr);
    EXPECT_EQ(window.deviceContext, nullptr);
    EXPECT_EQ(window.glContext, nullptr);
    EXPECT_EQ(window.appInstance, &application);
    EXPECT_STREQ(window.title, "Glimmora");
    EXPECT_EQ(window.width, start.desktopWidth);
    EXPECT_EQ(window.height, start.desktopHeight);
    EXPECT_EQ(window.colorBits, 32);
    EXPECT_EQ(window.fullscreen, start.fullscreen);
    EXPECT_EQ(window.visible, 0);
    EXPECT_EQ(window.statisticsLine, nullptr);
    EXPECT_EQ(keepRunning, 1);
    EXPECT_EQ(fullscreenMode, start.fullscreen);
    EXPECT_FALSE(showStats);
}

INSTANTIATE_TEST_SUITE_P(FirstModes, ShellStartTest,
                         ::testing::Values(StartCase{{reinterpret_cast<HINSTANCE>(0x400000), 1024,
                                                      768, 1}},
                                           StartCase{{nullptr, 328, 304, 0}}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             // Names must be unique within the suite and depend on the mode alone,
                             // so a second case of either mode needs another rule here.
                             return info.param.start.fullscreen ? "FullScreenFirst"
                                                                : "WindowedFirst";
                         });
