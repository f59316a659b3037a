#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/glow.h"
#include "render/glow_fast.h"
#include "render/glow_sum_check.h"
#include "render/overlay2d.h"
#include "support/gl_state.h"
#include "support/scene_fixture.h"

namespace {

using Image = std::vector<unsigned char>;

const int windowWidth = 320;
const int windowHeight = 240;

const char* rendererName() {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Whether the scene wants the sum on this driver at all, so that it runs the
// check unasked.
bool sumWantedHere() { return fastGlowMethodFor(rendererName()) == FastGlowMethod::summedImage; }

// The largest difference, over every channel of a width x height window,
// between the twelve layers of the given capture drawn whole by the driver
// and added as the program's sum; each over the same grey picture.
int layersAgainstSum(const Image& capture, int width, int height, float grey) {
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 128, 128, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 capture.data());
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glClearColor(grey, grey, grey, 1);

    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    beginOverlay2D();
    drawGlowLayerQuads(GlowCapture{}, glowLayerCount, glowInsetStep);
    endOverlay2D();
    Image whole(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, whole.data());

    glClear(GL_COLOR_BUFFER_BIT);
    FastGlowLayers layers;
    layers.drawSummed(capture, glowLayerCount, glowInsetStep, width, height);
    Image summed(whole.size());
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, summed.data());

    glClearColor(0, 0, 0, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    int largest = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        largest = std::max(largest, std::abs(static_cast<int>(whole[i]) - summed[i]));
    }
    return largest;
}

const char* methodName(FastGlowMethod method) {
    return method == FastGlowMethod::summedImage ? "summed" : "runs";
}

}  // namespace

// The verdict on the probe is the verdict on real pictures: where the check
// agrees, the sum gives the layers' pixels to one level on captures the probe
// never saw (real frames of the pattern and a capture of every level); where
// it refuses, some of those are further apart. Prints the method the driver
// gets, for the logs of every platform the tests run on.
TEST(GlowSumCheck, VerdictOnTheProbeHoldsForRealCaptures) {
    SceneFixture fixture(windowWidth, windowHeight);
    ASSERT_TRUE(fixture.gl.ok());
    const GlowSumCheck check = checkGlowSum(windowWidth, windowHeight);
    ASSERT_TRUE(check.probed);
    EXPECT_EQ(check.probeWidth, 192);
    EXPECT_EQ(check.probeHeight, 144);
    EXPECT_EQ(check.agrees, check.largestDifference <= 1);

    std::vector<Image> captures;
    for (double seconds : {1.0, 6.5, 21.7}) {
        fixture.renderAt(seconds);
        captures.push_back(fixture.scene->captureGlow(fixture.scene->ms).image);
        ASSERT_EQ(captures.back().size(), 128u * 128u);
    }
    Image busy(128 * 128);
    unsigned state = 2024;
    for (unsigned char& texel : busy) {
        state = state * 1103515245u + 12345u;
        texel = static_cast<unsigned char>(state >> 23);
    }
    captures.push_back(busy);
    int largest = 0;
    for (const Image& capture : captures) {
        for (float grey : {0.0f, 0.5f}) {
            largest = std::max(largest, layersAgainstSum(capture, windowWidth, windowHeight, grey));
        }
    }
    EXPECT_EQ(check.agrees, largest <= 1)
        << "probe difference " << check.largestDifference << ", real captures " << largest;

    const FastGlowChoice choice = chooseFastGlowMethod({}, windowWidth, windowHeight);
    EXPECT_EQ(choice.method == FastGlowMethod::summedImage, sumWantedHere() && check.agrees);
    std::printf(
        "glow layers on %s: %s (sum check %s: probe %dx%d, largest difference %d, %.1f ms; "
        "real captures %d)\n",
        rendererName(), methodName(choice.method), check.agrees ? "agrees" : "refuses",
        check.probeWidth, check.probeHeight, check.largestDifference, check.milliseconds, largest);
    std::fflush(stdout);
}

// A sum off by one weight step, or a few, is refused: the probe's texels
// make such a slip show as more than one level.
TEST(GlowSumCheck, RefusesASumOffByAFewWeightSteps) {
    HeadlessGl gl(windowWidth, windowHeight);
    ASSERT_TRUE(gl.ok());
    for (int skew : {1, -1, 3, -40}) {
        const GlowSumCheck check = checkGlowSum(windowWidth, windowHeight, skew);
        EXPECT_TRUE(check.probed) << skew;
        EXPECT_FALSE(check.agrees) << skew;
        EXPECT_GE(check.largestDifference, 2) << skew;
    }
}

// The check draws in the back buffer before the first frame; it leaves it as
// a frame's clear would, and every state as it found it.
TEST(GlowSumCheck, LeavesTheStateItFoundAndTheBufferCleared) {
    HeadlessGl gl(windowWidth, windowHeight);
    ASSERT_TRUE(gl.ok());
    Image picture(static_cast<size_t>(windowWidth) * windowHeight * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(i * 7 / 5);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2f(-1, -1);
    glDrawPixels(windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());

    // A state unlike the check's own in everything it sets.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glViewport(3, 4, 100, 90);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glColor4f(0.5f, 0.25f, 0.125f, 0.75f);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(2, 3, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 3, -4, 5, -6, 7);
    const MatrixPair matrices = MatrixPair::current();
    GLfloat textureMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);

    const GlowSumCheck check = checkGlowSum(windowWidth, windowHeight);
    ASSERT_TRUE(check.probed);

    EXPECT_TRUE(noGlError());
    EXPECT_TRUE(matricesAsBefore(matrices));
    GLfloat textureMatrixAfter[16];
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrixAfter);
    EXPECT_TRUE(std::equal(textureMatrix, textureMatrix + 16, textureMatrixAfter));
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_TRUE(switchedAs({{GL_DEPTH_TEST, true},
                            {GL_CULL_FACE, true},
                            {GL_TEXTURE_2D, false},
                            {GL_BLEND, false},
                            {GL_SCISSOR_TEST, false}}));
    EXPECT_EQ(boundTexture(), static_cast<GLint>(texture));
    GLint environment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    EXPECT_EQ(environment, GL_REPLACE);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 100, 90}));
    EXPECT_EQ(integerState(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(integerState(GL_BLEND_DST), GL_ZERO);
    EXPECT_EQ(integerState(GL_PACK_ALIGNMENT), 2);
    EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), 8);
    GLfloat clear[4], colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4),
              (std::vector<GLfloat>{0.2f, 0.4f, 0.6f, 1.0f}));
    EXPECT_EQ(std::vector<GLfloat>(colour, colour + 4),
              (std::vector<GLfloat>{0.5f, 0.25f, 0.125f, 0.75f}));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    EXPECT_TRUE(glIsTexture(texture));
    const Image after = gl.readPixels();
    ASSERT_EQ(after.size(), static_cast<size_t>(windowWidth) * windowHeight * 3);
    const unsigned char cleared[3] = {51, 102, 153};
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i], cleared[i % 3]) << "pixel " << i / 3 << " not cleared";
    }
    glDeleteTextures(1, &texture);
}

// What a verdict of the check decides: the sum only where it was wanted and
// the check agrees; a requested method holds, with the verdict kept for the
// caller to warn about.
TEST(GlowSumCheck, SumIsTakenOnlyWhereWantedAndTheCheckAgrees) {
    GlowSumCheck agrees;
    agrees.probed = true;
    agrees.agrees = true;
    GlowSumCheck refuses;
    refuses.probed = true;
    refuses.largestDifference = 3;
    const GlowSumCheck notProbed;
    struct Case {
        const char* name;
        std::optional<FastGlowMethod> requested;
        FastGlowMethod wanted;
        GlowSumCheck check;
        FastGlowMethod method;
    };
    const Case cases[] = {
        {"sum wanted, check agrees",
         {},
         FastGlowMethod::summedImage,
         agrees,
         FastGlowMethod::summedImage},
        {"sum wanted, check refuses",
         {},
         FastGlowMethod::summedImage,
         refuses,
         FastGlowMethod::litRuns},
        {"sum wanted, window too small to probe",
         {},
         FastGlowMethod::summedImage,
         notProbed,
         FastGlowMethod::litRuns},
        {"sum refused, but asked for", FastGlowMethod::summedImage, FastGlowMethod::summedImage,
         refuses, FastGlowMethod::summedImage},
        {"runs wanted", {}, FastGlowMethod::litRuns, notProbed, FastGlowMethod::litRuns},
        {"runs asked for", FastGlowMethod::litRuns, FastGlowMethod::litRuns, notProbed,
         FastGlowMethod::litRuns},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settleFastGlowMethod(c.requested, c.wanted, c.check), c.method) << c.name;
}

// When the scene runs the check: at its first frame with the glow, where the
// sum is wanted and the whole capture fits its window.
TEST(GlowSumCheck, SceneChecksAtItsFirstFrameWithTheGlow) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::optional<FastGlowMethod> requested;
        bool probed;
    };
    const Case cases[] = {
        {"sum asked for", windowWidth, windowHeight, FastGlowMethod::summedImage, true},
        {"runs asked for", windowWidth, windowHeight, FastGlowMethod::litRuns, false},
        {"window smaller than the capture", 200, 100, {}, false},
    };
    for (const Case& c : cases) {
        SceneOptions options;
        options.glowMethod = c.requested;
        SceneFixture fixture(c.width, c.height, options);
        ASSERT_TRUE(fixture.gl.ok());
        if (!sumWantedHere()) GTEST_SKIP() << "no sum is wanted on " << rendererName();
        const Kaleidoscope& scene = *fixture.scene;
        EXPECT_FALSE(scene.glowSumCheck.probed) << c.name << ": checked before the first frame";
        EXPECT_EQ(scene.glowMethod, c.requested.value_or(FastGlowMethod::litRuns)) << c.name;
        fixture.renderAt(0.5);
        EXPECT_EQ(scene.glowSumCheck.probed, c.probed) << c.name;
        EXPECT_EQ(scene.glowMethod, c.requested.value_or(FastGlowMethod::litRuns)) << c.name;
    }

    // Left alone, the scene takes the sum exactly when its own check agrees.
    SceneFixture fixture(windowWidth, windowHeight);
    ASSERT_TRUE(fixture.gl.ok());
    Kaleidoscope& scene = *fixture.scene;
    scene.glowOff = true;
    fixture.renderAt(0.5);
    EXPECT_FALSE(scene.glowSumCheck.probed) << "checked in a frame without the glow";
    scene.glowOff = false;
    fixture.renderAt(1.0);
    ASSERT_TRUE(scene.glowSumCheck.probed);
    EXPECT_EQ(scene.glowMethod == FastGlowMethod::summedImage, scene.glowSumCheck.agrees);
}
