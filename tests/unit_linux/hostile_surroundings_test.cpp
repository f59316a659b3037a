// Machines we do not control: a GL driver without the extensions the glow
// needs, and a font configuration that finds no font at all. Mesa and
// fontconfig read their settings once per process, so each case runs in a
// fresh process of this test program (a threadsafe death test re-executes
// it) with the setting in its environment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/text_overlay.h"
#include "render/kaleidoscope.h"
#include "support/headless_gl.h"
#include "support/scene_fixture.h"

namespace {

enum ChildResult {
    childPassed = 0,
    childHadGlow = 10,
    childGlError,
    childGlowChangedTheFrame,
    childNoContext,
    childTextDrew,
    childNoFrame,
};

bool driverNamesGlowExtension() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_EXT_compiled_vertex_array");
}

// A scene with the glow switched on draws the same frame as with it
// switched off when the driver lacks the extension, and raises no error.
int glowlessDriverChild() {
    SceneFixture fixture(96, 64);
    if (!fixture.scene) return childNoContext;
    if (glowSupported || driverNamesGlowExtension()) return childHadGlow;
    fixture.renderAt(2.0);
    const std::vector<unsigned char> glowOn = fixture.gl.readPixels();
    fixture.scene->toggleGlow();
    fixture.renderAt(2.0);
    const std::vector<unsigned char> glowOff = fixture.gl.readPixels();
    if (glGetError() != GL_NO_ERROR) return childGlError;
    if (glowOn != glowOff) return childGlowChangedTheFrame;
    if (std::count(glowOn.begin(), glowOn.end(), 0) == static_cast<long>(glowOn.size()))
        return childNoFrame;
    return childPassed;
}

// Without any font the overlay's lists exist but draw nothing: the frame
// under the statistics stays as it was, and GL raises no error.
int fontlessChild() {
    SceneFixture fixture(640, 480);
    if (!fixture.scene) return childNoContext;
    AppInstance application{};
    GlWindow window{};
    startShell(ShellStart{nullptr, 640, 480, 0}, application, window);
    window.deviceContext = reinterpret_cast<HDC>(0x7e57);  // Linux fonts need no window
    BitmapFont font("Comic Sans MS", 12, FW_NORMAL);
    fixture.renderAt(1.0);
    const std::vector<unsigned char> before = fixture.gl.readPixels();
    drawStatistics(*fixture.scene, &font);
    drawText(&font, 20, 40, "%s", "Glimmora \xC0\x80 1234567890");
    const std::vector<unsigned char> after = fixture.gl.readPixels();
    currentWindow = nullptr;
    if (glGetError() != GL_NO_ERROR) return childGlError;
    return before == after ? childPassed : childTextDrew;
}

// A death test's child runs the test from its start again: it takes the
// file its parent made rather than leaving one of its own behind.
std::string emptyFontConfiguration() {
    const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const pid_t owner = deathTestChild ? getppid() : getpid();
    const std::string path =
        testing::TempDir() + "glimmora-no-fonts-" + std::to_string(owner) + ".conf";
    if (deathTestChild) return path;
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig></fontconfig>\n";
    return path;
}

class HostileSurroundings : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace

TEST_F(HostileSurroundings, ADriverWithoutTheGlowExtensionsDrawsWithoutGlowOrError) {
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_compiled_vertex_array", 1);
    EXPECT_EXIT(_exit(glowlessDriverChild()), testing::ExitedWithCode(childPassed), "");
    // The same child on the unchanged driver finds the glow, so the setting
    // above is what took it away.
    unsetenv("MESA_EXTENSION_OVERRIDE");
    EXPECT_EXIT(_exit(glowlessDriverChild()), testing::ExitedWithCode(childHadGlow), "");
}

TEST_F(HostileSurroundings, NoFontFoundMakesTheOverlayDrawNothing) {
    const std::string configuration = emptyFontConfiguration();
    setenv("FONTCONFIG_FILE", configuration.c_str(), 1);
    EXPECT_EXIT(_exit(fontlessChild()), testing::ExitedWithCode(childPassed), "");
    unsetenv("FONTCONFIG_FILE");
    // With the machine's fonts the same overlay does draw.
    EXPECT_EXIT(_exit(fontlessChild()), testing::ExitedWithCode(childTextDrew), "");
    std::remove(configuration.c_str());
}
