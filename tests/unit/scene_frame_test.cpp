#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/gl_state.h"
#include "support/scene_fixture.h"

namespace {

using Image = std::vector<unsigned char>;

// The image with each channel averaged over a 5 x 5 box, so that comparing
// it with a turned copy of itself measures the figure, not single pixels.
Image blurred(const Image& image, int size) {
    Image out(image.size());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0, count = 0;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int px = x + dx, py = y + dy;
                        if (px < 0 || py < 0 || px >= size || py >= size) continue;
                        sum += image[(py * size + px) * 3 + c];
                        ++count;
                    }
                }
                out[(y * size + x) * 3 + c] = static_cast<unsigned char>(sum / count);
            }
        }
    }
    return out;
}

// Mean absolute difference between the (blurred) image and itself turned by
// `degrees` about its centre, over a ring that avoids the very centre, the
// corners (which turn out of the picture) and the logo banner low on the right.
double rotationMismatch(const Image& sharp, int size, double degrees) {
    const Image image = blurred(sharp, size);
    const double radians = degrees * M_PI / 180.0;
    const double centre = (size - 1) / 2.0;
    auto inBanner = [size](double px, double py) { return px > 0.55 * size && py < 0.25 * size; };
    double total = 0;
    long samples = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double radius = std::sqrt(dx * dx + dy * dy);
            if (radius < 0.08 * size || radius > 0.45 * size) continue;
            const double sx = centre + dx * std::cos(radians) - dy * std::sin(radians);
            const double sy = centre + dx * std::sin(radians) + dy * std::cos(radians);
            // Rows are bottom first, so the banner has small y.
            if (inBanner(x, y) || inBanner(sx, sy)) continue;
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            const double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) { return image[(py * size + px) * 3 + c]; };
                const double turned = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                      (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
                total += std::abs(image[(y * size + x) * 3 + c] - turned);
                ++samples;
            }
        }
    }
    return total / samples;
}

double brightness(const Image& image) {
    double sum = 0;
    for (unsigned char value : image) sum += value;
    return sum / image.size();
}

Image renderFrame(int size, float reflections, bool mirrors, double seconds) {
    SceneFixture fixture(size, size);
    if (!fixture.gl.ok()) return {};
    Kaleidoscope& scene = *fixture.scene;
    setView(scene, reflections, mirrors, false);
    fixture.renderAt(seconds);
    return fixture.gl.readPixels();
}

}  // namespace

TEST(SceneFrame, TenMirroredReflectionsRepeatEveryTwoWedges) {
    const int size = 256;
    Image symmetric = renderFrame(size, 10, true, 12.5);
    ASSERT_FALSE(symmetric.empty());
    ASSERT_GT(brightness(symmetric), 5) << "the frame shows no pattern";
    const double turned = rotationMismatch(symmetric, size, 72);
    const double unturned = rotationMismatch(symmetric, size, 0);
    EXPECT_LT(unturned, 0.01);
    EXPECT_LT(turned, 1.5);

    Image partial = renderFrame(size, 10.3f, true, 12.5);
    Image unmirrored = renderFrame(size, 10, false, 12.5);
    EXPECT_GT(rotationMismatch(partial, size, 72), 4.0);
    EXPECT_GT(rotationMismatch(unmirrored, size, 72), 4.0);
}

TEST(SceneFrame, SameSeedAndClockGiveTheSameFrame) {
    Image first = renderFrame(96, 10, true, 7.25);
    Image second = renderFrame(96, 10, true, 7.25);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    Image later = renderFrame(96, 10, true, 9.0);
    EXPECT_NE(first, later);
}

TEST(SceneFrame, NewSceneStartsFromItsInitialState) {
    SceneFixture fixture(100, 50);
    ASSERT_TRUE(fixture.gl.ok());
    const Kaleidoscope& scene = *fixture.scene;
    EXPECT_EQ(scene.width, 100);
    EXPECT_EQ(scene.height, 50);
    EXPECT_EQ(scene.frameDelayMs, 41);
    EXPECT_EQ(scene.targetFps, 30);
    EXPECT_EQ(scene.nbrReflections, 10);
    EXPECT_EQ(scene.wedgeAngle, 36);
    EXPECT_FALSE(scene.mirrorsOff);
    EXPECT_FALSE(scene.glowOff);
    EXPECT_TRUE(scene.drawMirrored);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 50);
}

TEST(SceneFrame, OnlyBitSixteenAsksForReflectedHalves) {
    SceneFixture fixture(32, 32);
    ASSERT_TRUE(fixture.gl.ok());
    Kaleidoscope& scene = *fixture.scene;
    const struct {
        unsigned int flags;
        bool mirrorsOff;
        bool drawn;
    } cases[] = {{0, false, false},
                 {1, false, false},
                 {renderMirroredFlag, false, true},
                 {renderMirroredFlag, true, false},
                 {0xffffffffu, false, true}};
    for (const auto& c : cases) {
        scene.mirrorsOff = c.mirrorsOff;
        scene.render(c.flags);
        EXPECT_EQ(scene.drawMirrored, c.drawn) << std::hex << c.flags;
    }
}

TEST(SceneFrame, EveryFrameStartsFromACleanBuffer) {
    SceneFixture fixture(64, 64);
    ASSERT_TRUE(fixture.gl.ok());
    Kaleidoscope& scene = *fixture.scene;
    scene.glowOff = true;
    scene.mirrorsOff = true;
    fixture.renderAt(4.0);
    Image once = fixture.gl.readPixels();
    // Paint the buffer, then draw the same frame again: nothing shows through.
    glClearColor(0.9f, 0.2f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    fixture.renderAt(4.0);
    EXPECT_EQ(fixture.gl.readPixels(), once);
}

TEST(SceneFrame, ReshapeToNothingKeepsTheLastGoodProjection) {
    SceneFixture fixture(80, 60);
    ASSERT_TRUE(fixture.gl.ok());
    Kaleidoscope& scene = *fixture.scene;
    scene.reshape(40, 30);
    const MatrixPair good = MatrixPair::current();
    scene.reshape(40, 0);
    scene.reshape(0, 30);
    EXPECT_TRUE(matricesAsBefore(good));
    for (GLfloat element : MatrixPair::current().projection) EXPECT_TRUE(std::isfinite(element));
    EXPECT_EQ(scene.width, 40);
    EXPECT_EQ(scene.height, 30);
    EXPECT_TRUE(noGlError());
}

// The statistics overlay draws in what a frame leaves: texturing and blending
// off, culling on with counterclockwise front faces, the modelview matrix
// selected, and the depth test on only when the glow layers ran.
TEST(SceneFrame, LeavesTheStateTheOverlayDrawsIn) {
    const struct {
        bool glow;
        bool depthTest;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SceneFixture fixture(160, 120);
        ASSERT_TRUE(fixture.gl.ok());
        fixture.scene->glowOff = !c.glow;
        fixture.renderAt(2.0);
        SCOPED_TRACE(c.glow ? "glow on" : "glow off");
        EXPECT_TRUE(switchedAs({{GL_TEXTURE_2D, false},
                                {GL_BLEND, false},
                                {GL_CULL_FACE, true},
                                {GL_DEPTH_TEST, c.depthTest}}));
        EXPECT_EQ(integerState(GL_FRONT_FACE), GL_CCW);
        EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_TRUE(noGlError());
    }
}

// A screen saver draws a scene on each monitor in one process: a scene's
// frame is its own whatever scene was made after it. (The second scene,
// made with the same seed, leaves the random numbers where the first left
// them, so the first scene's frame is the one it draws alone.)
TEST(SceneFrame, SceneMadeAfterAnotherLeavesItsFramesAlone) {
    const Image alone = renderFrame(96, 10, true, 7.25);
    SceneFixture first(96, 96);
    ASSERT_TRUE(first.gl.ok());
    SceneOptions options;
    options.time = first.clock.source();
    Kaleidoscope second(96, 96, options);
    setView(*first.scene, 10, true, false);
    first.renderAt(7.25);
    EXPECT_EQ(first.gl.readPixels(), alone);
}
