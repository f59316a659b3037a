/*
 * Checks the glow drawn over a finished frame from three sides: the geometry of its twelve layers,
 * the GL state they leave, and the pixels and texture that result. The geometry tests render one
 * frame, take a capture from the scene, then replay the layers in feedback mode, so they compare
 * coordinates and alphas rather than rasterised colours. The pixel tests render through the
 * fixture and read back the frame or the shared glow texture. A fixture has to exist and report a
 * working context before any GL call or glow global is used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/gl_state.h"
#include "support/scene_fixture.h"

namespace {

// The five values kept from the eleven that feedback writes for a vertex; depth, red, green, blue,
// r and q are dropped.
struct LayerVertex {
    float x, y;
    float alpha;
    float s, t;
};

// The layer quads as GL receives them: window position, colour alpha and
// texture coordinates, through feedback mode. Mesa may feed a quad back as
// two triangles; either way the corners of one layer come out together.
std::vector<std::vector<LayerVertex>> feedbackLayers(Kaleidoscope& scene,
                                                     const GlowCapture& capture) {
    std::vector<GLfloat> buffer(1 << 16);
    // The buffer has to be set before feedback mode is entered. A layer takes 2 + 4 x 11 = 46
    // floats as a quad or 2 x (2 + 3 x 11) = 70 as two triangles, so twelve need at most 840 of
    // the 65536.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    scene.drawGlowLayers(capture, 12, 0.02f);
    // Leaving feedback mode returns the number of floats written, or a negative number if the
    // buffer overflowed; the loop below then yields no polygons and the caller's check for twelve
    // layers fails.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<std::vector<LayerVertex>> polygons;
    for (GLint i = 0; i < used;) {
        EXPECT_EQ(static_cast<GLint>(buffer[i]), GL_POLYGON_TOKEN);
        const GLint count = static_cast<GLint>(buffer[i + 1]);
        // Steps over the token and the vertex count; the inner loop then moves i by 11 a vertex,
        // which leaves it on the next token.
        i += 2;
        std::vector<LayerVertex> polygon;
        for (GLint v = 0; v < count; ++v, i += 11) {
            // x y z, r g b a, s t r q
            polygon.push_back(
                {buffer[i], buffer[i + 1], buffer[i + 6], buffer[i + 7], buffer[i + 8]});
        }
        polygons.push_back(polygon);
    }
    // 24 polygons mean two triangles a layer, joined below into six vertices with the shared
    // corners repeated. Any other number is returned as it came: twelve are whole quads, and the
    // callers reject the rest.
    if (polygons.size() != 24) return polygons;
    std::vector<std::vector<LayerVertex>> layers;
    for (size_t k = 0; k < polygons.size(); k += 2) {
        layers.push_back(polygons[k]);
        layers.back().insert(layers.back().end(), polygons[k + 1].begin(), polygons[k + 1].end());
    }
    return layers;
}

}  // namespace

TEST(Glow, MesaOffersTheExtensionsTheGlowNeeds) {
    SceneFixture fixture(64, 64);
    ASSERT_TRUE(fixture.gl.ok());
    EXPECT_TRUE(glowSupported);
    EXPECT_NE(glowTexture, 0u);
}

SceneOptions literalPath() {
    SceneOptions options;
    options.path = FramePath::literal;
    return options;
}

TEST(Glow, LayersZoomInAndFadeOut) {
    SceneFixture fixture(640, 480, literalPath());
    ASSERT_TRUE(fixture.gl.ok());
    // The twelve layers as drawn one by one, after a capture of this window.
    fixture.renderAt(1.0);
    const GlowCapture capture = fixture.scene->captureGlow(fixture.scene->ms);
    EXPECT_TRUE(capture.image.empty()) << "the literal path reads nothing back";
    auto layers = feedbackLayers(*fixture.scene, capture);
    ASSERT_EQ(layers.size(), 12u);
    for (size_t k = 0; k < layers.size(); ++k) {
        ASSERT_GE(layers[k].size(), 4u);
        // Worked out afresh from k, so a drift in the drawn steps would show. Layer 3 has inset
        // 0.06 and alpha 0.05625, and its s runs from 0.06 to 0.94.
        const float inset = 0.02f * k;
        const float alpha = 0.075f - 0.00625f * k;
        for (const LayerVertex& v : layers[k]) {
            EXPECT_NEAR(v.alpha, alpha, 1e-6) << "layer " << k;
            // Screen corners map onto the inset square of the texture.
            const bool right = v.x > 320;
            const bool top = v.y > 240;  // window y grows upwards
            EXPECT_NEAR(v.s, right ? 1 - inset : inset, 1e-5) << "layer " << k;
            EXPECT_NEAR(v.t, top ? 1 - inset : inset, 1e-5) << "layer " << k;
        }
    }
    const LayerVertex& last = layers[11][0];
    EXPECT_NEAR(last.alpha, 0.00625f, 1e-6);
    // Taking the extremes makes the check independent of the order in which the corners come back.
    // 11 steps of 0.02 leave 0.22 to 0.78.
    float lowest = 1, highest = 0;
    for (const LayerVertex& v : layers[11]) {
        lowest = std::min(lowest, v.s);
        highest = std::max(highest, v.s);
    }
    EXPECT_NEAR(lowest, 0.22f, 1e-5);
    EXPECT_NEAR(highest, 0.78f, 1e-5);
}

// A window smaller than the texture fills only its lower left part: every
// layer samples that part alone, inset within it.
TEST(Glow, LayersOfASmallWindowSampleOnlyWhatTheCaptureFilled) {
    for (FramePath path : {FramePath::literal, FramePath::fast}) {
        SceneOptions options;
        options.path = path;
        SceneFixture fixture(64, 48, options);
        ASSERT_TRUE(fixture.gl.ok());
        fixture.renderAt(1.0);
        const GlowCapture capture = fixture.scene->captureGlow(fixture.scene->ms);
        // The texture is 128 texels a side, so the window fills 64 / 128 = 0.5 of it across and 48
        // / 128 = 0.375 up.
        EXPECT_FLOAT_EQ(capture.filledS, 0.5f);
        EXPECT_FLOAT_EQ(capture.filledT, 0.375f);
        EXPECT_TRUE(capture.image.empty()) << "a partial capture is drawn whole on either path";
        const auto layers = feedbackLayers(*fixture.scene, capture);
        ASSERT_EQ(layers.size(), 12u);
        for (size_t k = 0; k < layers.size(); ++k) {
            const float inset = 0.02f * k;
            for (const LayerVertex& v : layers[k]) {
                const bool right = v.x > 32;
                const bool top = v.y > 24;
                // The inset is scaled with the filled part: the last layer spans 0.11 to 0.39 in s
                // and 0.0825 to 0.2925 in t.
                EXPECT_NEAR(v.s, (right ? 1 - inset : inset) * 0.5f, 1e-5) << "layer " << k;
                EXPECT_NEAR(v.t, (top ? 1 - inset : inset) * 0.375f, 1e-5) << "layer " << k;
            }
        }
    }
}

TEST(Glow, LayersLeaveTheStateTheOverlayExpects) {
    SceneFixture fixture(64, 64);
    ASSERT_TRUE(fixture.gl.ok());
    // The layers are called directly here, outside a frame, so the test sets up depth test and
    // blending itself.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    const MatrixPair before = MatrixPair::current();

    fixture.scene->drawGlowLayers(GlowCapture{}, 12, 0.02f);

    expectGlowEndState(before);
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(noGlError());
}

TEST(Glow, CaptureHoldsTheFigureAndLayersBrightenTheFrame) {
    SceneFixture fixture(160, 120);
    ASSERT_TRUE(fixture.gl.ok());
    Kaleidoscope& scene = *fixture.scene;
    scene.glowOff = true;
    fixture.renderAt(5.0);
    // Copied out before the second fixture is made, so the comparison doesn't depend on the first
    // one's buffer afterwards.
    std::vector<unsigned char> plain = fixture.gl.readPixels();

    // Same seed, same clock, glow on.
    SceneFixture glowing(160, 120);
    glowing.renderAt(5.0);
    std::vector<unsigned char> lit = glowing.gl.readPixels();
    std::vector<unsigned char> captured = glowImage();

    long brighter = 0;
    for (size_t i = 0; i < lit.size(); ++i) {
        // Layers only add light on top of the finished picture.
        ASSERT_GE(lit[i] + 1, plain[i]) << "byte " << i;
        // A byte counts as brighter only from three levels up, which keeps rounding differences
        // from passing as glow.
        if (lit[i] > plain[i] + 2) ++brighter;
    }
    EXPECT_GT(brighter, 0);
    long litTexels = 0;
    for (unsigned char texel : captured) litTexels += texel > 8;
    EXPECT_GT(litTexels, 100);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Glow, SwitchedOffLeavesTheTextureUntouched) {
    SceneFixture fixture(160, 120);
    ASSERT_TRUE(fixture.gl.ok());
    // A level of 77 throughout makes any capture into the texture show up in the comparison after
    // the two frames.
    std::vector<unsigned char> marker(128 * 128, 77);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 128, 128, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 marker.data());
    fixture.scene->glowOff = true;
    fixture.renderAt(2.0);
    fixture.renderAt(2.5);
    EXPECT_EQ(glowImage(), marker);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 160);
    EXPECT_EQ(viewport[3], 120);
}

TEST(Glow, WindowSmallerThanTheCaptureRaisesNoError) {
    const int sizes[][2] = {{64, 48}, {200, 40}, {40, 200}, {1, 1}};
    for (const auto& size : sizes) {
        SceneFixture fixture(size[0], size[1]);
        ASSERT_TRUE(fixture.gl.ok());
        // GL may hold several error flags and hands back one a call, so they are drained until
        // none is left; what is read after the frame then comes from the frame.
        while (glGetError() != GL_NO_ERROR) {
        }
        fixture.renderAt(3.0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << size[0] << "x" << size[1];
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], size[0]);
        EXPECT_EQ(viewport[3], size[1]);
    }
}
