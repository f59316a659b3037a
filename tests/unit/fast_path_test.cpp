#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pattern/tile_field.h"
#include "render/glow.h"
#include "render/glow_fast.h"
#include "render/overlay2d.h"
#include "render/tile_batch.h"
#include "support/gl_state.h"
#include "support/scene_fixture.h"

namespace {

using Image = std::vector<unsigned char>;

SceneOptions optionsFor(FramePath path,
                        std::optional<FastGlowMethod> method = std::optional<FastGlowMethod>()) {
    SceneOptions options;
    options.path = path;
    options.glowMethod = method;
    return options;
}

const char* methodName(FastGlowMethod method) {
    return method == FastGlowMethod::litRuns ? "lit runs" : "summed image";
}

struct Settings {
    int width;
    int height;
    float reflections;
    bool mirrors;
    bool glow;
};

// The frames of one new scene with the given options, at the given times:
// before, during and after the first rebirths of the tile columns.
std::vector<Image> renderWith(const SceneOptions& options, const Settings& settings) {
    SceneFixture fixture(settings.width, settings.height, options);
    if (!fixture.gl.ok()) return {};
    setView(*fixture.scene, settings.reflections, settings.mirrors, settings.glow);
    std::vector<Image> frames;
    for (double seconds : {0.5, 2.25, 21.7}) {
        fixture.renderAt(seconds);
        frames.push_back(fixture.gl.readPixels());
    }
    return frames;
}

std::vector<Image> renderOn(FramePath path, const Settings& settings,
                            FastGlowMethod method = FastGlowMethod::litRuns) {
    return renderWith(optionsFor(path, method), settings);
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
    // Whether the fast path draws the glow from a map of the capture (lit
    // runs or the summed image: windows the capture fits in); everything
    // else draws the very same pixels.
    bool mappedGlow;
};

class BothPaths : public ::testing::TestWithParam<FramesCase> {};

TEST_P(BothPaths, RenderTheSameFrames) {
    const FramesCase& c = GetParam();
    const std::vector<Image> literal = renderOn(FramePath::literal, c.settings);
    ASSERT_EQ(literal.size(), 3u);
    ASSERT_GT(brightness(literal), 3) << "the frames show no pattern";
    for (FastGlowMethod method : {FastGlowMethod::litRuns, FastGlowMethod::summedImage}) {
        const std::vector<Image> fast = renderOn(FramePath::fast, c.settings, method);
        ASSERT_EQ(fast.size(), 3u);
        const Difference difference = compare(literal, fast);
        if (!c.mappedGlow) {
            EXPECT_EQ(difference.largest, 0) << methodName(method);
            continue;
        }
        // A run's texture coordinates come from its own corners rather than
        // the whole quad's, and the sum interpolates them in double rather
        // than the driver's float: a filter weight may move by one step.
        EXPECT_LE(difference.mean, 0.25) << methodName(method);
        EXPECT_LE(difference.largest, 2) << methodName(method);
    }
}

INSTANTIATE_TEST_SUITE_P(MirrorsGlowAndCounts, BothPaths,
                         ::testing::Values(FramesCase{{96, 72, 10, true, false}, false},
                                           FramesCase{{96, 72, 10, true, true}, false},
                                           FramesCase{{96, 72, 10.3f, true, true}, false},
                                           FramesCase{{96, 72, 9.3f, true, false}, false},
                                           FramesCase{{96, 72, 7, false, true}, false},
                                           FramesCase{{96, 72, 7.5f, false, false}, false},
                                           FramesCase{{64, 48, 60, true, true}, false},
                                           FramesCase{{128, 128, 24.5f, true, true}, true},
                                           FramesCase{{200, 150, 9.3f, true, true}, true},
                                           FramesCase{{1920, 1080, 10.3f, true, true}, true},
                                           FramesCase{{1920, 1080, 10, true, false}, false},
                                           FramesCase{{1280, 720, 7.5f, true, false}, false},
                                           FramesCase{{1920, 1080, 10, false, false}, false},
                                           FramesCase{{1920, 1080, 10, false, true}, true}));

class FastWedges : public ::testing::Test {
protected:
    SceneFixture fixture{160, 120};
    Kaleidoscope& scene() { return *fixture.scene; }
};

TEST_F(FastWedges, FeedGlTheSameClippedPolygonsAsTileByTile) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(3.5);
    const struct {
        float reflections;
        bool mirrors;
    } cases[] = {{10, true}, {10.3f, true}, {9.3f, true}, {60, true}, {4, true}, {10, false}};
    for (const auto& c : cases) {
        MirrorState state = fixture.mirrorStateFor(c.reflections);
        scene().drawMirrored = c.mirrors;
        std::vector<GLfloat> literal, fast;
        scene().options.path = FramePath::literal;
        literal = feedbackWedges(scene(), &state);
        scene().options.path = FramePath::fast;
        fast = feedbackWedges(scene(), &state);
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

    MirrorState narrow = fixture.mirrorStateFor(60);
    batch.selectTiles(narrow, PixelCentreTest::countingEverything());
    EXPECT_GT(batch.baseWedgeTileCount(), 0);
    EXPECT_LT(batch.baseWedgeTileCount(), tileCount / 4);
    EXPECT_EQ(batch.partialWedgeTileCount(), 0);

    MirrorState partial = fixture.mirrorStateFor(10.02f);
    ASSERT_TRUE(partial.isPartial);
    batch.selectTiles(partial, PixelCentreTest::countingEverything());
    EXPECT_GT(batch.partialWedgeTileCount(), 0);
    EXPECT_LT(batch.partialWedgeTileCount(), batch.baseWedgeTileCount());

    // Planes that keep everything keep every tile.
    const double keepAll[4] = {0, 0, 0, 1};
    std::copy(keepAll, keepAll + 4, narrow.plane0);
    std::copy(keepAll, keepAll + 4, narrow.plane1);
    batch.selectTiles(narrow, PixelCentreTest::countingEverything());
    EXPECT_EQ(batch.baseWedgeTileCount(), tileCount);
}

TEST_F(FastWedges, FieldWithoutTilesDrawsNothing) {
    ASSERT_TRUE(fixture.gl.ok());
    TileField empty(&scene());
    TileBatch batch;
    batch.build(empty);
    EXPECT_EQ(batch.tileCountBuilt(), 0);
    batch.selectTiles(fixture.mirrorStateFor(10), PixelCentreTest::countingEverything());
    EXPECT_EQ(batch.baseWedgeTileCount(), 0);
    // The scene's field is current again for the fixture's teardown.
    currentTileField = scene().tileField;
}

// Large enough for the capture to fill its texture.
class FastGlow : public ::testing::Test {
protected:
    SceneFixture fixture{1920, 1080, optionsFor(FramePath::fast)};
    Kaleidoscope& scene() { return *fixture.scene; }
};

TEST_F(FastGlow, EachMethodLeavesTheStateTheOverlayExpects) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(4.0);  // the scene chooses its own method in its first frame
    for (FastGlowMethod method : {FastGlowMethod::litRuns, FastGlowMethod::summedImage}) {
        scene().glowMethod = method;
        fixture.renderAt(4.0);
        const GlowCapture capture = scene().captureGlow(scene().ms);
        ASSERT_FALSE(capture.image.empty()) << "the fast path reads a full capture back";
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const MatrixPair before = MatrixPair::current();

        scene().drawGlowLayers(capture, 12, 0.02f);

        SCOPED_TRACE(methodName(method));
        expectGlowEndState(before);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 1920);
        EXPECT_EQ(viewport[3], 1080);
        EXPECT_EQ(integerState(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(integerState(GL_BLEND_DST), GL_ONE);
        EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), 4);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_NEAR(colour[3], 0.00625f, 1e-6f) << "the last layer's alpha";
        EXPECT_TRUE(noGlError());
    }
}

TEST(FastGlowMethodChoice, ARequestedMethodHoldsWhateverTheDriver) {
    for (FastGlowMethod method : {FastGlowMethod::litRuns, FastGlowMethod::summedImage}) {
        SceneFixture fixture(160, 120, optionsFor(FramePath::fast, method));
        ASSERT_TRUE(fixture.gl.ok());
        EXPECT_EQ(fixture.scene->glowMethod, method) << methodName(method);
    }
}

struct RendererCase {
    const char* renderer;
    FastGlowMethod method;
};

TEST(FastGlowMethodFor, SumsOnlyForSoftwareRasterisers) {
    const RendererCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", FastGlowMethod::summedImage},
        {"softpipe", FastGlowMethod::summedImage},
        {"Software Rasterizer", FastGlowMethod::summedImage},
        {"GDI Generic", FastGlowMethod::summedImage},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", FastGlowMethod::litRuns},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", FastGlowMethod::litRuns},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", FastGlowMethod::litRuns},
        {"", FastGlowMethod::litRuns},
        {nullptr, FastGlowMethod::litRuns},
    };
    for (const RendererCase& c : cases) {
        EXPECT_EQ(fastGlowMethodFor(c.renderer), c.method) << (c.renderer ? c.renderer : "null");
    }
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
        // Nothing of the capture's corner shows: the layers only add light
        // over the finished picture.
        ASSERT_GE(lit[i] + 1, plain[i]) << "byte " << i;
        brighter += lit[i] > plain[i] + 2;
    }
    EXPECT_GT(brighter, static_cast<long>(lit.size() / 100));
    EXPECT_NE(glowImage(), marker);
}

TEST_F(FastGlow, LayersOfACaptureWithoutItsImageAreDrawnOneByOne) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(4.0);
    // A capture that was not read back: the layers are drawn whole, twelve
    // quads (Mesa feeds each back as two triangles).
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    scene().drawGlowLayers(GlowCapture{}, 12, 0.02f);
    const GLint used = glRenderMode(GL_RENDER);
    int polygons = 0;
    for (GLint i = 0; i < used; i += 2 + 2 * static_cast<GLint>(buffer[i + 1])) ++polygons;
    EXPECT_EQ(polygons, 24);
}

namespace {

// The screen area of every polygon a drawing feeds back, in pixels.
double fedBackArea(const std::vector<GLfloat>& buffer, GLint used) {
    double area = 0;
    for (GLint i = 0; i < used;) {
        const GLint count = static_cast<GLint>(buffer[i + 1]);
        const GLfloat* xy = &buffer[i + 2];
        double twice = 0;
        for (GLint v = 0; v < count; ++v) {
            const GLint w = (v + 1) % count;
            twice += xy[2 * v] * xy[2 * w + 1] - xy[2 * w] * xy[2 * v + 1];
        }
        area += std::abs(twice) / 2;
        i += 2 + 2 * count;
    }
    return area;
}

void loadGlowImage(const std::vector<unsigned char>& image) {
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 128, 128, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 image.data());
}

enum class LayerDrawing { whole, litRuns, summedImage };

// The twelve layers alone over a window cleared to the given grey: whole, or
// as the lit runs or the summed image of a map of the same image.
Image layersOn(HeadlessGl& gl, LayerDrawing drawing, float grey = 0) {
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    if (drawing != LayerDrawing::whole) {
        const std::vector<unsigned char> image = readGlowImage(glowTexture);
        FastGlowLayers layers;
        if (drawing == LayerDrawing::litRuns) {
            layers.drawLitRuns(image, 12, 0.02f, gl.width(), gl.height());
        } else {
            layers.drawSummed(image, 12, 0.02f, gl.width(), gl.height());
        }
    } else {
        glBindTexture(GL_TEXTURE_2D, glowTexture);
        beginOverlay2D();
        drawGlowLayerQuads(GlowCapture{}, 12, 0.02f);
        endOverlay2D();
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    return gl.readPixels();
}

}  // namespace

TEST_F(FastGlow, LitRunsCoverLessThanWholeLayers) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(4.0);
    scene().glowMethod = FastGlowMethod::litRuns;
    const GlowCapture capture = scene().captureGlow(scene().ms);
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    scene().drawGlowLayers(capture, 12, 0.02f);
    const GLint used = glRenderMode(GL_RENDER);
    ASSERT_GT(used, 0);
    const double area = fedBackArea(buffer, used);
    const double wholeLayers = 12.0 * 1920 * 1080;
    // The figure leaves black around it in the capture; the zoomed layers
    // still reach most of the screen.
    EXPECT_LT(area, 0.9 * wholeLayers);
    EXPECT_GT(area, 0.3 * wholeLayers);
}

struct LitTexels {
    const char* name;
    std::vector<std::pair<int, int>> texels;  // (column, row), row 0 at the bottom
};

void PrintTo(const LitTexels& texels, std::ostream* out) { *out << texels.name; }

class MappedGlowImages : public ::testing::TestWithParam<LitTexels> {};

struct PixelComparison {
    int largest = 0;
    long differing = 0;
    long litFirst = 0;
    long litSecond = 0;
};

PixelComparison comparePixels(const Image& first, const Image& second) {
    PixelComparison result;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        const int d = std::abs(first[i] - second[i]);
        result.largest = std::max(result.largest, d);
        result.differing += d != 0;
        result.litFirst += first[i] != 0;
        result.litSecond += second[i] != 0;
    }
    return result;
}

// Lone lit texels, including ones whose light reaches the opposite edge of the
// screen through the texture's wrapping: the runs and the summed image give
// every pixel what the whole layers give it, and nothing where those give
// nothing.
TEST_P(MappedGlowImages, GiveThePixelsOfWholeLayers) {
    SceneFixture fixture(1000, 700);
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(1.0);  // a full capture, so the layers sample all of it
    std::vector<unsigned char> image(128 * 128, 0);
    for (const auto& texel : GetParam().texels) image[texel.second * 128 + texel.first] = 255;
    loadGlowImage(image);

    const Image whole = layersOn(fixture.gl, LayerDrawing::whole);
    for (LayerDrawing drawing : {LayerDrawing::litRuns, LayerDrawing::summedImage}) {
        const Image mapped = layersOn(fixture.gl, drawing);
        ASSERT_EQ(whole.size(), mapped.size());
        const PixelComparison c = comparePixels(whole, mapped);
        const char* name = drawing == LayerDrawing::litRuns ? "lit runs" : "summed image";
        EXPECT_LE(c.largest, 1) << name;
        EXPECT_EQ(c.litSecond, c.litFirst) << name;
        EXPECT_EQ(c.litFirst > 0, !GetParam().texels.empty()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texels, MappedGlowImages,
    ::testing::Values(LitTexels{"none", {}}, LitTexels{"centre", {{64, 64}}},
                      LitTexels{"lower left corner", {{0, 0}}},
                      LitTexels{"upper right corner", {{127, 127}}},
                      LitTexels{"left and top edges", {{0, 40}, {90, 127}}},
                      LitTexels{"scattered", {{3, 120}, {17, 5}, {64, 63}, {100, 99}, {126, 1}}}),
    [](const ::testing::TestParamInfo<LitTexels>& info) {
        std::string name = info.param.name;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A capture of every level, over black and over a frame bright enough for the
// layers to saturate it: the sum repeats the driver's filtering and rounding
// at all but a few pixels, and those by one level.
TEST(SummedGlow, RepeatsTheLayersOnABusyCaptureAndABrightFrame) {
    SceneFixture fixture(1000, 700);
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(1.0);
    std::vector<unsigned char> image(128 * 128);
    unsigned state = 12345;
    for (unsigned char& texel : image) {
        state = state * 1103515245u + 12345u;
        texel = static_cast<unsigned char>(state >> 23);
    }
    loadGlowImage(image);
    for (float grey : {0.0f, 0.8f}) {
        const Image whole = layersOn(fixture.gl, LayerDrawing::whole, grey);
        const Image summed = layersOn(fixture.gl, LayerDrawing::summedImage, grey);
        const PixelComparison c = comparePixels(whole, summed);
        EXPECT_LE(c.largest, 1) << "grey " << grey;
        EXPECT_LT(c.differing, static_cast<long>(whole.size() / 1000)) << "grey " << grey;
        if (grey > 0) {
            EXPECT_GT(std::count(whole.begin(), whole.end(), 255), 1000) << "never saturated";
        }
    }
}

TEST_F(FastGlow, BlackCaptureDrawsNoRuns) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(4.0);
    loadGlowImage(std::vector<unsigned char>(128 * 128, 0));
    const std::vector<unsigned char> image = readGlowImage(glowTexture);
    ASSERT_EQ(image.size(), 128u * 128u);
    FastGlowLayers layers;
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    layers.drawLitRuns(image, 12, 0.02f, 1920, 1080);
    EXPECT_EQ(glRenderMode(GL_RENDER), 0);
}

// A sum started on its own thread adds exactly what a sum made at drawing
// time adds, and only for the image it was started for: a different image
// drawn next is summed afresh.
TEST_F(FastGlow, StartedSumAddsTheLayersOfTheImageDrawn) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(4.0);
    const std::vector<unsigned char> figure = readGlowImage(glowTexture);
    std::vector<unsigned char> other(figure.size(), 0);
    for (size_t i = 0; i < other.size(); i += 97) other[i] = 200;
    const int width = fixture.gl.width(), height = fixture.gl.height();
    auto added = [&](FastGlowLayers& layers, const std::vector<unsigned char>& image) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        layers.drawSummed(image, 12, 0.02f, width, height);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        return fixture.gl.readPixels();
    };
    FastGlowLayers plain;
    const Image figureAdded = added(plain, figure);
    const Image otherAdded = added(plain, other);
    ASSERT_NE(figureAdded, otherAdded);

    FastGlowLayers started;
    started.startSum(figure, 12, 0.02f, width, height);
    EXPECT_EQ(added(started, figure), figureAdded);
    started.startSum(figure, 12, 0.02f, width, height);
    EXPECT_EQ(added(started, other), otherAdded) << "the sum of another image was added";
    // Started and never drawn: the layers' end waits for it.
    FastGlowLayers abandoned;
    abandoned.startSum(other, 12, 0.02f, width, height);
}

// In a large window many tiles span more pixels than texels wherever they
// land; those, and only those, are drawn with the mask's magnification
// filter for both (the frames of both paths are equal: BothPaths), and each
// pass gives the mask its own filter back.
TEST_F(FastGlow, OnlyTilesMagnifiedThroughoutTakeTheMagnificationFilter) {
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(4.0);
    const MaskImage* discs = scene().tileField->discImage;
    ASSERT_NE(discs, nullptr);
    glBindTexture(GL_TEXTURE_2D, discs->textureName);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR) << "the mask kept a tile's filter";
    glBindTexture(GL_TEXTURE_2D, 0);

    TileBatch batch(
        nullptr, magnificationMarginFor(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    batch.build(*scene().tileField);
    const MirrorState state = fixture.mirrorStateFor(10);
    // The field as the scene's view puts it, over the whole window and over
    // the glow's 128 x 128 capture.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 5.5, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    batch.selectTiles(state, PixelCentreTest::current());
    EXPECT_GT(batch.magnifiedTileCount(), tileCount / 10);
    EXPECT_LT(batch.magnifiedTileCount(), tileCount);
    glViewport(0, 0, glowCaptureSize, glowCaptureSize);
    batch.selectTiles(state, PixelCentreTest::current());
    EXPECT_EQ(batch.magnifiedTileCount(), 0);
    glViewport(0, 0, fixture.gl.width(), fixture.gl.height());
    batch.selectTiles(state, PixelCentreTest::countingEverything());
    EXPECT_EQ(batch.magnifiedTileCount(), 0);
}

TEST(MagnificationMarginFor, TrustsOnlyWhatADriverIsKnownToDo) {
    EXPECT_DOUBLE_EQ(magnificationMarginFor("llvmpipe (LLVM 15.0.6, 256 bits)"), 0.05);
    for (const char* other : {"softpipe", "Mesa Intel(R) UHD Graphics", "GDI Generic", ""}) {
        EXPECT_DOUBLE_EQ(magnificationMarginFor(other), 0.55) << other;
    }
    EXPECT_DOUBLE_EQ(magnificationMarginFor(nullptr), 0.55);
}

// A page's settings: the capture read back only as the layers are drawn, and
// no tile switched to the magnification filter. Both leave every frame as the
// program draws it.
TEST(PageSettings, DrawTheProgramsFrames) {
    const Settings settings{1280, 720, 10, true, true};
    SceneOptions page = optionsFor(FramePath::fast, FastGlowMethod::summedImage);
    page.sumGlowOnThread = false;
    page.magnifiedTilesOwnFilter = false;
    const std::vector<Image> program =
        renderWith(optionsFor(FramePath::fast, FastGlowMethod::summedImage), settings);
    ASSERT_EQ(program.size(), 3u);
    ASSERT_GT(brightness(program), 3) << "the frames show no pattern";
    EXPECT_EQ(renderWith(page, settings), program);

    SceneFixture fixture(settings.width, settings.height, page);
    ASSERT_TRUE(fixture.gl.ok());
    fixture.renderAt(1.0);
    const GlowCapture capture = fixture.scene->captureGlow(fixture.scene->ms);
    EXPECT_TRUE(capture.image.empty());
    EXPECT_TRUE(capture.imageLater);
}
