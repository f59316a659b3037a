// Hours of running in a few minutes: the real shell functions, scene, fonts
// and snapshots on offscreen windows, a manual clock that covers ten hours,
// hundreds of display-mode toggles through the message path and every key
// pressed many times. Memory stays flat, GL raises no error, and every tile
// and parameter stays finite and in its range.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/frame_driver.h"
#include "app/shell_start.h"
#include "app/standalone_program.h"
#include "app/text_overlay.h"
#include "app/window_proc.h"
#include "pattern/tile_field.h"
#include "render/kaleidoscope.h"
#include "support/manual_clock.h"
#include "support/offscreen_video.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in quarantine, so the resident size
// says nothing about leaks there; LeakSanitizer checks them at exit instead.
// Its frames are several times slower: fewer of them, as many toggles.
const bool residentSizeIsMeaningful = false;
const int soakFrames = 4000;
const int toggleEvery = 20;
#else
const bool residentSizeIsMeaningful = true;
const int soakFrames = 20000;
const int toggleEvery = 100;
#endif

const int quitEvery = toggleEvery * 25;  // Escape: the outer loop ends, a new run starts
const int floodEvery = soakFrames / 4;   // thousands of key-downs between two frames
const int floodKeys = 4000;
// The resident size is sampled from the end of the warm-up on: by then the
// run has been through one of each thing it repeats (a restart of the outer
// loop, a flood, toggles), so the first floor is already that of the steady
// cycle rather than of a process that has not yet made its second scene.
const int warmUpFrames = std::max({soakFrames / 10, quitEvery, floodEvery / 2}) + toggleEvery;
const int samples = 40;  // of the resident size, evenly over the run after warm-up
const double soakHours = 10.0;
// Most frames take a thirtieth of a second; every 50th stands for a long
// stall, so the clock covers ten hours with the usual rate in between.
const double frameSeconds = 0.033;
const int stallEvery = 50;
const double stallSeconds =
    (soakHours * 3600.0 - soakFrames * frameSeconds) / (soakFrames / stallEvery);
// The resident size swings by a few MiB from frame to frame (the GL
// driver's buffers come and go with windows); a leak lifts its floor. The
// floor of the last quarter of the run may lie this much above the floor of
// the first quarter after warm-up: a leak of 400 bytes a frame or 30 KiB a
// window would pass it.
const long allowedGrowthKiB = 6 * 1024;

long residentKiB() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Range {
    const char* name;
    float TileField::*field;
    float low;
    float high;
};

const Range parameterRanges[] = {
    {"sizeSpread", &TileField::sizeSpread, 0.25f, 0.75f},
    {"spinSpread", &TileField::spinSpread, 0.0f, 3200.0f},
    {"hueBase", &TileField::hueBase, 0.0f, 1.0f},
    {"hueSpread", &TileField::hueSpread, 0.0f, 1.0f},
    {"satBase", &TileField::satBase, 0.0f, 1.0f},
    {"satSpread", &TileField::satSpread, 0.0f, 1.0f},
    {"valBase", &TileField::valBase, 0.5f, 1.0f},
    {"valSpread", &TileField::valSpread, 0.0f, 0.5f},
    {"depthSpread", &TileField::depthSpread, 0.0f, 0.75f},
};

bool inRange(float value, float low, float high) {
    // The eased blend of two values in range may land an ulp outside it.
    const float slack = 1e-5f * (high - low);
    return std::isfinite(value) && value >= low - slack && value <= high + slack;
}

std::string tileFault(const Tile& tile) {
    const float numbers[] = {
        tile.position.x,   tile.position.y,   tile.position.z,   tile.phase,
        tile.birthTime,    tile.scale,        tile.spin,         tile.turn,
        tile.gridX,        tile.gridY,        tile.texS,         tile.texT,
        tile.texW,         tile.texH,         tile.baseColour.r, tile.baseColour.g,
        tile.baseColour.b, tile.baseColour.a, tile.pulseColour.a};
    for (float number : numbers)
        if (!std::isfinite(number)) return "a number is not finite";
    if (tile.phase < 0.0f || tile.phase > 1.0f) return "phase " + std::to_string(tile.phase);
    if (tile.disc <= -8 || tile.disc >= 8) return "disc " + std::to_string(tile.disc);
    return "";
}

// The shell as WinMain and runWindowPass drive it, minus the frame sleep: a
// window per pass in fullscreenMode, a scene and a font, the message loop's
// dispatch, and the frame driver's drawing and swap.
class Soak : public ::testing::Test {
protected:
    AppInstance application{};
    GlWindow record{};
    ManualClock clock{7};
    fs::path directory;
    fs::path previousDirectory;
    int passes = 0;
    int toggles = 0;
    int quits = 0;
    int keyPresses[256] = {};
    float lastTime = 0;

    void SetUp() override {
        useOffscreenVideo();
        directory = fs::temp_directory_path() / ("glimmora-soak-" + std::to_string(getpid()));
        fs::create_directories(directory);
        previousDirectory = fs::current_path();
        fs::current_path(directory);  // snapshots land here
        // Full screen 80 x 112, windowed 72 x 48: small frames, many of them.
        startShell(ShellStart{nullptr, 80, 112, 1}, application, record);
        ASSERT_TRUE(registerWindowClass(application));
    }

    void TearDown() override {
        if (record.windowHandle) closePass();
        UnregisterClassA(application.className, application.instance);
        currentWindow = nullptr;
        fs::current_path(previousDirectory);
        fs::remove_all(directory);
    }

    void openPass() {
        SceneOptions options;
        options.time = clock.source();
        ASSERT_TRUE(openProgramWindow(record, options)) << "pass " << passes;
        ++passes;
    }

    void closePass() { closeProgramWindow(record); }

    void press(int keyCode) {
        PostMessageA(record.windowHandle, WM_KEYDOWN, static_cast<WPARAM>(keyCode), 1);
        PostMessageA(record.windowHandle, WM_KEYUP, static_cast<WPARAM>(keyCode), 0xC0000001);
        ++keyPresses[keyCode];
    }

    // Dispatches the queue as the frame loop does; true when WM_QUIT ended
    // the window's loop.
    bool dispatchAll() { return dispatchWaitingMessages(record.windowHandle); }

    // As the outer loop after its message loop ends: a toggle makes the next
    // window in the other mode; after a quit the test starts the next run.
    void endPass() {
        const int modeBefore = record.fullscreen;
        closePass();
        if (keepRunning) {
            EXPECT_NE(fullscreenMode, modeBefore) << "a toggle ends the pass in the other mode";
            ++toggles;
        } else {
            ++quits;
            keepRunning = 1;
        }
        openPass();
    }

    void drawFrameWithoutSleep() { presentFrame(record); }

    // Ordinary keys in turn (all 256 codes but F1 and Escape, which have a
    // schedule of their own), three a frame.
    void pressOrdinaryKeys(int frame) {
        for (int k = 0; k < 3; ++k) {
            int code = (frame * 3 + k) % 256;
            if (code == VK_F1 || code == VK_ESCAPE) continue;
            press(code);
        }
    }

    void flood(int frame) {
        const int burst[] = {VK_RIGHT, VK_RIGHT, VK_LEFT, VK_DOWN, 'T',
                             'M',      'S',      VK_UP,   '8',     VK_RIGHT};
        for (int i = 0; i < floodKeys; ++i) press(burst[(i + frame) % 10]);
        // Holding the arrows past both ends.
        for (int i = 0; i < 400; ++i) press(VK_RIGHT);
    }

    void checkState(int frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Kaleidoscope& scene = *record.scene;
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_TRUE(inRange(scene.nbrReflections, 4.0f, 60.0f)) << scene.nbrReflections;
        ASSERT_NEAR(scene.wedgeAngle * scene.nbrReflections, 360.0f, 0.05f);
        ASSERT_GE(scene.frameDelayMs, 1);
        ASSERT_LE(scene.frameDelayMs, 1000);
        ASSERT_TRUE(std::isfinite(scene.fps) && scene.fps >= 0) << scene.fps;
        ASSERT_TRUE(std::isfinite(scene.timeSeconds));
        ASSERT_GE(scene.timeSeconds, lastTime) << "time went backwards";
        lastTime = scene.timeSeconds;
        const TileField* field = scene.tileField;
        ASSERT_NE(field, nullptr);
        for (const Range& range : parameterRanges)
            ASSERT_TRUE(inRange(field->*range.field, range.low, range.high))
                << range.name << " = " << field->*range.field;
        ASSERT_GE(field->transitionStep, 0);
        ASSERT_LE(field->transitionStep, field->transitionLength);
        for (int i = 0; i < tileCount; ++i)
            ASSERT_EQ(tileFault(field->tiles[i]), "") << "tile " << i;
    }
};

TEST_F(Soak, TenHoursOfFramesTogglesAndKeysStayFlatFiniteAndInRange) {
    openPass();
    std::vector<long> resident;
    double seconds = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int frame = 1; frame <= soakFrames; ++frame) {
        pressOrdinaryKeys(frame);
        if (frame % toggleEvery == 0) {
            if (frame % quitEvery == 0) {
                PostMessageA(record.windowHandle, WM_KEYDOWN, VK_ESCAPE, 1);
                ++keyPresses[VK_ESCAPE];
            } else {
                PostMessageA(record.windowHandle, WM_KEYDOWN, VK_F1, 1);
                ++keyPresses[VK_F1];
            }
        }
        if (frame % floodEvery == floodEvery / 2) flood(frame);
        if (dispatchAll()) {
            finishSnapshots(record);
            endPass();
            if (HasFatalFailure()) return;
        }
        seconds += frame % stallEvery == 0 ? stallSeconds : frameSeconds;
        clock.setSeconds(seconds);
        drawFrameWithoutSleep();
        checkState(frame);
        if (HasFatalFailure()) return;
        if (frame >= warmUpFrames &&
            (frame - warmUpFrames) % ((soakFrames - warmUpFrames) / samples) == 0)
            resident.push_back(residentKiB());
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("soak: %d frames in %.1f s, clock %.2f h, %d windows, %d toggles, %d quits\n",
                soakFrames, elapsed, record.scene->timeSeconds / 3600.0, passes, toggles, quits);
    const size_t quarter = resident.size() / 4;
    const long firstFloor = *std::min_element(resident.begin(), resident.begin() + quarter);
    const long lastFloor = *std::min_element(resident.end() - quarter, resident.end());
    std::printf("soak: resident KiB after warm-up:");
    for (long kib : resident) std::printf(" %ld", kib);
    std::printf("\nsoak: floor %ld KiB in the first quarter, %ld KiB in the last (%+ld KiB)\n",
                firstFloor, lastFloor, lastFloor - firstFloor);
    EXPECT_GE(record.scene->timeSeconds, soakHours * 3600 * 0.999);
    EXPECT_GE(toggles, 190);
    EXPECT_GE(quits, 7);
    for (int code = 0; code < 256; ++code) EXPECT_GE(keyPresses[code], 8) << "key " << code;
    if (residentSizeIsMeaningful) {
        ASSERT_GT(firstFloor, 0);
        EXPECT_LE(lastFloor - firstFloor, allowedGrowthKiB)
            << "memory grew after warm-up: a leak per frame, window or key";
    }
    int snapshots = 0;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().extension() == ".png") ++snapshots;
    EXPECT_EQ(snapshots, keyPresses['P']) << "every P wrote a snapshot";
}

}  // namespace
