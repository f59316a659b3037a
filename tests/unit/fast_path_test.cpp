#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pattern/tile_field.h"
#include "render/frame_path.h"
#include "render/tile_batch.h"
#include "support/scene_fixture.h"

namespace {

using Image = std::vector<unsigned char>;

class FramePathScope {
public:
    explicit FramePathScope(FramePath path) : saved(framePath) { framePath = path; }
    ~FramePathScope() { framePath = saved; }

private:
    FramePath saved;
};

struct Settings {
    int width;
    int height;
    float reflections;
    bool mirrors;
    bool glow;
};

void applySettings(Kaleidoscope& scene, const Settings& settings) {
    scene.nbrReflections = settings.reflections;
    scene.wedgeAngle = 360.0f / settings.reflections;
    scene.mirrorsOff = !settings.mirrors;
    scene.glowOff = !settings.glow;
}

// The frames of one new scene on the given path, at the given times: before,
// during and after the first rebirths of the tile columns.
std::vector<Image> renderOn(FramePath path, const Settings& settings) {
    FramePathScope scope(path);
    SceneFixture fixture(settings.width, settings.height);
    if (!fixture.gl.ok()) return {};
    applySettings(*fixture.scene, settings);
    std::vector<Image> frames;
    for (double seconds : {0.5, 2.25, 21.7}) {
        fixture.renderAt(seconds);
        frames.push_back(fixture.gl.readPixels());
    }
    return frames;
}

struct Difference {
    int largest = 0;
    double mean = 0;
};

Difference compare(const std::vector<Image>& a, const std::vector<Image>& b) {
    Difference difference;
    long long total = 0, count = 0;
    for (size_t f = 0; f < a.size() && f < b.size(); ++f) {
        for (size_t i = 0; i < a[f].size() && i < b[f].size(); ++i) {
            const int d = std::abs(static_cast<int>(a[f][i]) - static_cast<int>(b[f][i]));
            difference.largest = std::max(difference.largest, d);
            total += d;
            ++count;
        }
    }
    difference.mean = count ? static_cast<double>(total) / count : 0;
    return difference;
}

double brightness(const std::vector<Image>& frames) {
    double sum = 0, count = 0;
    for (const Image& frame : frames) {
        for (unsigned char value : frame) sum += value;
        count += frame.size();
    }
    return count ? sum / count : 0;
}

// Every GL_POLYGON_TOKEN record drawWedges feeds back, as the floats GL
// recorded: what survives the clip planes, in window coordinates.
std::vector<GLfloat> feedbackWedges(Kaleidoscope& scene, MirrorState* state) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    scene.drawWedges(state, false);
    const GLint used = glRenderMode(GL_RENDER);
    buffer.resize(used > 0 ? used : 0);
    return buffer;
}

}  // namespace

struct FramesCase {
    Settings settings;
    // Whether the glow layers are summed at a reduced size on the fast path;
    // everything else draws the very same pixels.
    bool summedGlow;
};

class BothPaths : public ::testing::TestWithParam<FramesCase> {};

TEST_P(BothPaths, RenderTheSameFrames) {
    const FramesCase& c = GetParam();
    const std::vector<Image> literal = renderOn(FramePath::literal, c.settings);
    const std::vector<Image> fast = renderOn(FramePath::fast, c.settings);
    ASSERT_EQ(literal.size(), 3u);
    ASSERT_EQ(fast.size(), 3u);
    ASSERT_GT(brightness(literal), 3) << "the frames show no pattern";
    const Difference difference = compare(literal, fast);
    if (!c.summedGlow) {
        EXPECT_EQ(difference.largest, 0);
        return;
    }
    // The literal layers round each of their twelve additions to 8 bits at
    // every pixel; the sum rounds them at half the resolution, so single
    // pixels may part by a few levels while the picture stays the same.
    EXPECT_LE(difference.mean, 0.25);
    EXPECT_LE(difference.largest, 6);
    EXPECT_GT(difference.largest, 0) << "the sum did not run: the case tests nothing of it";
}

INSTANTIATE_TEST_SUITE_P(MirrorsGlowAndCounts, BothPaths,
                         ::testing::Values(FramesCase{{96, 72, 10, true, false}, false},
                                           FramesCase{{96, 72, 10, true, true}, false},
                                           FramesCase{{96, 72, 10.3f, true, true}, false},
                                           FramesCase{{96, 72, 9.3f, true, false}, false},
                                           FramesCase{{96, 72, 7, false, true}, false},
                                           FramesCase{{96, 72, 7.5f, false, false}, false},
                                           FramesCase{{64, 48, 60, true, true}, false},
                                           FramesCase{{1920, 1080, 10.3f, true, true}, true},
                                           FramesCase{{1920, 1080, 10, false, true}, true}));

class FastWedges : public ::testing::Test {
protected:
    SceneFixture fixture{160, 120};
    Kaleidoscope& scene() { return *fixture.scene; }

    MirrorState stateFor(float reflections) {
        MirrorState state{};
        scene().nbrReflections = reflections;
        scene().updateMirrorState(&state, 360.0f / reflections);
        return state;
    }
};

TEST_F(FastWedges, FeedGlTheSameClippedPolygonsAsTileByTile) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(3.5);
    const struct {
        float reflections;
        bool mirrors;
    } cases[] = {{10, true}, {10.3f, true}, {9.3f, true}, {60, true}, {4, true}, {10, false}};
    for (const auto& c : cases) {
        MirrorState state = stateFor(c.reflections);
        scene().drawMirrored = c.mirrors;
        std::vector<GLfloat> literal, fast;
        {
            FramePathScope scope(FramePath::literal);
            literal = feedbackWedges(scene(), &state);
        }
        {
            FramePathScope scope(FramePath::fast);
            fast = feedbackWedges(scene(), &state);
        }
        ASSERT_FALSE(literal.empty()) << c.reflections;
        EXPECT_EQ(fast, literal) << c.reflections << (c.mirrors ? " mirrored" : " unmirrored");
    }
}

TEST_F(FastWedges, EachWedgeSendsOnlyTheTilesThatReachIt) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(3.5);
    TileBatch batch;
    batch.build(*scene().tileField);
    ASSERT_EQ(batch.tileCountBuilt(), tileCount);

    MirrorState narrow = stateFor(60);
    batch.selectTiles(narrow);
    EXPECT_GT(batch.baseWedgeTileCount(), 0);
    EXPECT_LT(batch.baseWedgeTileCount(), tileCount / 4);
    EXPECT_EQ(batch.partialWedgeTileCount(), 0);

    MirrorState partial = stateFor(10.02f);
    ASSERT_TRUE(partial.isPartial);
    batch.selectTiles(partial);
    EXPECT_GT(batch.partialWedgeTileCount(), 0);
    EXPECT_LT(batch.partialWedgeTileCount(), batch.baseWedgeTileCount());

    // Planes that keep everything keep every tile.
    const double keepAll[4] = {0, 0, 0, 1};
    std::copy(keepAll, keepAll + 4, narrow.plane0);
    std::copy(keepAll, keepAll + 4, narrow.plane1);
    batch.selectTiles(narrow);
    EXPECT_EQ(batch.baseWedgeTileCount(), tileCount);
}

TEST_F(FastWedges, FieldWithoutTilesDrawsNothing) {
    ASSERT_TRUE(fixture.gl.ok());
    TileField empty(&scene());
    TileBatch batch;
    batch.build(empty);
    EXPECT_EQ(batch.tileCountBuilt(), 0);
    batch.selectTiles(stateFor(10));
    EXPECT_EQ(batch.baseWedgeTileCount(), 0);
    // The scene's field is current again for the fixture's teardown.
    currentTileField = scene().tileField;
}

namespace {

GLint boundTexture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

std::vector<unsigned char> glowImage() {
    std::vector<unsigned char> image(128 * 128);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, image.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image;
}

}  // namespace

// Large enough for the fast glow to sum its layers at half size.
class FastGlow : public ::testing::Test {
protected:
    FramePathScope path{FramePath::fast};
    SceneFixture fixture{1920, 1080};
    Kaleidoscope& scene() { return *fixture.scene; }
};

TEST_F(FastGlow, SummedLayersLeaveTheStateTheOverlayExpects) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(4.0);
    scene().captureGlow(scene().ms);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    scene().drawGlowLayers(12, 0.02f);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(boundTexture(), 0);
    GLfloat projectionAfter[16], modelviewAfter[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projectionAfter[i], projection[i]);
        EXPECT_EQ(modelviewAfter[i], modelview[i]);
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1920);
    EXPECT_EQ(viewport[3], 1080);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FastGlow, CaptureComesBeforeTheWedgesAndTheLayersAfter) {
    ASSERT_TRUE(fixture.gl.ok());
    scene().glowOff = true;
    fixture.renderAt(5.0);
    const Image plain = fixture.gl.readPixels();
    std::vector<unsigned char> marker(128 * 128, 77);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 128, 128, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 marker.data());
    fixture.renderAt(5.0);
    EXPECT_EQ(glowImage(), marker) << "the glow ran while switched off";

    scene().glowOff = false;
    fixture.renderAt(5.0);
    const Image lit = fixture.gl.readPixels();
    ASSERT_EQ(lit.size(), plain.size());
    long brighter = 0;
    for (size_t i = 0; i < lit.size(); ++i) {
        // Nothing of the capture's corner or of the sum shows: the layers
        // only add light over the finished picture.
        ASSERT_GE(lit[i] + 1, plain[i]) << "byte " << i;
        brighter += lit[i] > plain[i] + 2;
    }
    EXPECT_GT(brighter, static_cast<long>(lit.size() / 100));
    EXPECT_NE(glowImage(), marker);
}

TEST_F(FastGlow, LayersWithoutAFreshCaptureAreDrawnOneByOne) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(4.0);
    // The frame's sum was used up by its own layers: these are drawn whole,
    // twelve quads (Mesa feeds each back as two triangles).
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    scene().drawGlowLayers(12, 0.02f);
    const GLint used = glRenderMode(GL_RENDER);
    int polygons = 0;
    for (GLint i = 0; i < used; i += 2 + 2 * static_cast<GLint>(buffer[i + 1])) ++polygons;
    EXPECT_EQ(polygons, 24);
}
