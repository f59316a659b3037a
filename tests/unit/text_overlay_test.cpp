#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/text_overlay.h"
#include "render/overlay2d.h"
#include "support/gl_state.h"
#include "support/headless_gl.h"
#include "support/scene_fixture.h"

namespace {

// The overlay space is 640 x 480 units; a drawable of that size makes one
// unit one pixel, with overlay y = 480 - window y.
const int overlayWidth = 640;
const int overlayHeight = 480;

#ifdef _WIN32
HDC testDeviceContext() { return wglGetCurrentDC(); }
#else
// The Linux fonts need no window: any device context value will do.
HDC testDeviceContext() { return reinterpret_cast<HDC>(0x7e57); }
#endif

// One glBitmap the text drew: where its origin was, in window coordinates.
struct GlyphOrigin {
    float x, y;
};

// Runs `draw` in feedback mode: every glyph reports its raster position
// instead of drawing.
template <typename Draw>
std::vector<GlyphOrigin> glyphOriginsOf(Draw draw) {
    std::vector<GLfloat> feedback(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_2D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint count = glRenderMode(GL_RENDER);
    std::vector<GlyphOrigin> origins;
    for (GLint i = 0; i < count;) {
        GLfloat token = feedback[i];
        if (token == GL_BITMAP_TOKEN) {
            origins.push_back({feedback[i + 1], feedback[i + 2]});
            i += 3;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return origins;
}

// Glyph counts per line, keyed by the line's window y, and each line's
// first x.
struct Lines {
    std::map<float, int> glyphs;
    std::map<float, float> firstX;
};

Lines linesOf(const std::vector<GlyphOrigin>& origins) {
    Lines lines;
    for (const GlyphOrigin& origin : origins) {
        if (!lines.glyphs.count(origin.y)) lines.firstX[origin.y] = origin.x;
        ++lines.glyphs[origin.y];
    }
    return lines;
}

bool isTextColour(const unsigned char* pixel) {
    return std::abs(pixel[0] - 128) <= 1 && std::abs(pixel[1] - 128) <= 1 &&
           std::abs(pixel[2] - 191) <= 1;
}

class OverlayText : public ::testing::Test {
protected:
    void SetUp() override {
        previousWindow_ = currentWindow;
        startShell(ShellStart{nullptr, overlayWidth, overlayHeight, 0}, application_, window_);
        gl_.reset(new HeadlessGl(overlayWidth, overlayHeight));
        ASSERT_TRUE(gl_->ok());
        makeFont();
    }
    void TearDown() override {
        font_.reset();
        currentWindow = previousWindow_;
    }
    // Moves the test into the GL context of a real scene that has drawn a
    // frame, and makes the font there.
    Kaleidoscope& useScene() {
        font_.reset();
        gl_.reset();
        sceneFixture_.reset(new SceneFixture(overlayWidth, overlayHeight));
        EXPECT_TRUE(sceneFixture_->scene);
        sceneFixture_->renderAt(1.0);
        makeFont();
        return *sceneFixture_->scene;
    }
    void makeFont() {
        window_.deviceContext = testDeviceContext();
        font_.reset(new BitmapFont("Comic Sans MS", 12, FW_NORMAL));
        clear();
    }
    void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::vector<unsigned char> readPixels() {
        return sceneFixture_ ? sceneFixture_->gl.readPixels() : gl_->readPixels();
    }
    // Text-coloured pixels, as (x, overlay y) pairs.
    std::vector<std::pair<int, int>> textPixels() {
        std::vector<unsigned char> pixels = readPixels();
        std::vector<std::pair<int, int>> found;
        for (int y = 0; y < overlayHeight; ++y)
            for (int x = 0; x < overlayWidth; ++x)
                if (isTextColour(&pixels[(y * overlayWidth + x) * 3]))
                    found.push_back({x, overlayHeight - y});
        return found;
    }

    AppInstance application_ = {};
    GlWindow window_ = {};
    GlWindow* previousWindow_ = nullptr;
    std::unique_ptr<HeadlessGl> gl_;
    std::unique_ptr<SceneFixture> sceneFixture_;
    std::unique_ptr<BitmapFont> font_;
};

}  // namespace

TEST_F(OverlayText, FontHasAListForEveryCodeAndFreesThem) {
    GLuint base = font_->listBase;
    ASSERT_NE(base, 0u);
    for (GLuint i = 0; i < 224; ++i) EXPECT_TRUE(glIsList(base + i)) << i + 32;
    font_.reset();
    EXPECT_FALSE(glIsList(base));
    EXPECT_FALSE(glIsList(base + 223));
}

// Glyphs land in the frame buffer in the text colour, on the base line at
// the given point and to its right.
TEST_F(OverlayText, GlyphsReachTheFrameBufferWhereTheTextIs) {
    beginOverlay2D();
    drawText(font_.get(), 100, 200, "HHH");
    endOverlay2D();
    auto pixels = textPixels();
    ASSERT_GT(pixels.size(), 30u);
    for (auto pixel : pixels) {
        EXPECT_GE(pixel.first, 100);
        EXPECT_LT(pixel.first, 100 + 3 * 16);
        EXPECT_LE(pixel.second, 200);  // above the base line, y growing down
        EXPECT_GT(pixel.second, 200 - 16);
    }
}

TEST_F(OverlayText, NewlinesStartLowerLinesTenUnitsApart) {
    beginOverlay2D();
    Lines lines =
        linesOf(glyphOriginsOf([&] { drawText(font_.get(), 50, 80, "ab\n%s\nxyz", "cd"); }));
    endOverlay2D();
    std::map<float, int> expectedGlyphs = {{400, 2}, {390, 2}, {380, 3}};
    EXPECT_EQ(lines.glyphs, expectedGlyphs);
    for (auto line : lines.firstX) EXPECT_EQ(line.second, 50) << "line at " << line.first;
    EXPECT_STREQ(textBuffer, "ab");  // newlines became line ends
}

TEST_F(OverlayText, ControlCodesDrawNothingUpperCodesDrawGlyphs) {
    beginOverlay2D();
    auto origins = glyphOriginsOf([&] { drawText(font_.get(), 50, 80, "a\tb\x01\xE9"); });
    endOverlay2D();
    EXPECT_EQ(origins.size(), 3u);

    beginOverlay2D();
    drawText(font_.get(), 50, 80, "\xE9\xC7\x80");
    endOverlay2D();
    EXPECT_GT(textPixels().size(), 20u);
}

TEST_F(OverlayText, EmptyTextChangesNothing) {
    glColor3f(1, 0, 0);
    glListBase(7);
    beginOverlay2D();
    drawText(font_.get(), 50, 80, "%s", "");
    endOverlay2D();
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[1], 0);
    EXPECT_EQ(colour[2], 0);
    GLint listBase = 0;
    glGetIntegerv(GL_LIST_BASE, &listBase);
    EXPECT_EQ(listBase, 7);
    EXPECT_TRUE(textPixels().empty());
}

TEST_F(OverlayText, TextLeavesItsColourAndRestoresTheListBase) {
    glListBase(7);
    beginOverlay2D();
    drawText(font_.get(), 50, 80, "x");
    endOverlay2D();
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.5f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    GLint listBase = 0;
    glGetIntegerv(GL_LIST_BASE, &listBase);
    EXPECT_EQ(listBase, 7);
}

TEST_F(OverlayText, LongTextIsCutAt511Characters) {
    std::string longText(600, 'w');
    beginOverlay2D();
    auto origins = glyphOriginsOf([&] { drawText(font_.get(), 0, 80, "%s", longText.c_str()); });
    endOverlay2D();
    EXPECT_EQ(std::strlen(textBuffer), 511u);
    EXPECT_EQ(std::string(textBuffer), longText.substr(0, 511));
    EXPECT_EQ(origins.size(), 511u);
}

namespace {

struct StatisticsCase {
    float nbrReflections;
    int nbrRef;
    float angle;
    bool isPartial;
    const char* lines[4];
};

// The reference: the four texts drawn one by one where the overlay puts them.
void drawExpectedLines(const BitmapFont* font, const StatisticsCase& c) {
    beginOverlay2D();
    for (int i = 0; i < 4; ++i) drawText(font, 50, 80 + 20.0f * i, "%s", c.lines[i]);
    endOverlay2D();
}

}  // namespace

// The four lines come out as formatted, at (50, 80), (50, 100), (50, 120)
// and (50, 140) of the overlay, and the overlay restores what it changed.
TEST_F(OverlayText, StatisticsShowTheMirrorStateAtTheirPlaces) {
    Kaleidoscope& scene = useScene();
    ASSERT_FALSE(HasFailure());
    const StatisticsCase cases[] = {
        {10,
         10,
         36,
         false,
         {"nbrReflections 10.00", "ms->nbrRef 10", "ms->angle 36.00", "ms->isPartial 0"}},
        {2.5f,
         3,
         7.5f,
         true,
         {"nbrReflections  2.50", "ms->nbrRef 3", "ms->angle  7.50", "ms->isPartial 1"}},
    };
    // A new scene shows the first case as it is.
    ASSERT_EQ(scene.nbrReflections, cases[0].nbrReflections);
    ASSERT_EQ(scene.ms->nbrRef, cases[0].nbrRef);
    ASSERT_EQ(scene.ms->angle, cases[0].angle);
    ASSERT_EQ(scene.ms->isPartial, cases[0].isPartial);
    for (const StatisticsCase& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        scene.nbrReflections = c.nbrReflections;
        scene.ms->nbrRef = c.nbrRef;
        scene.ms->angle = c.angle;
        scene.ms->isPartial = c.isPartial;

        // A blank may or may not come as an empty bitmap (Windows' own lists
        // leave it out), so a line has between its printing characters and
        // all its characters.
        Lines lines = linesOf(glyphOriginsOf([&] { drawStatistics(scene, font_.get()); }));
        ASSERT_EQ(lines.glyphs.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            float windowY = overlayHeight - (80 + 20.0f * i);
            std::string text = c.lines[i];
            int printing =
                static_cast<int>(text.size() - std::count(text.begin(), text.end(), ' '));
            EXPECT_GE(lines.glyphs[windowY], printing) << text;
            EXPECT_LE(lines.glyphs[windowY], static_cast<int>(text.size())) << text;
            EXPECT_EQ(lines.firstX[windowY], 50) << text;
        }
        EXPECT_STREQ(textBuffer, c.lines[3]);

        clear();
        drawStatistics(scene, font_.get());
        std::vector<unsigned char> shown = readPixels();
        EXPECT_FALSE(textPixels().empty());
        clear();
        drawExpectedLines(font_.get(), c);
        EXPECT_TRUE(shown == readPixels());
    }
}

// A host's own line (a page's pixel ratio) comes fifth, at (50, 160) of the
// overlay, as it was given.
TEST_F(OverlayText, StatisticsShowTheHostsLineUnderTheirOwn) {
    Kaleidoscope& scene = useScene();
    ASSERT_FALSE(HasFailure());
    const std::string line = "pixel ratio 1.26 of 3.00";
    Lines lines =
        linesOf(glyphOriginsOf([&] { drawStatistics(scene, font_.get(), line.c_str()); }));
    ASSERT_EQ(lines.glyphs.size(), 5u);
    const float windowY = overlayHeight - 160;
    const int printing = static_cast<int>(line.size() - std::count(line.begin(), line.end(), ' '));
    EXPECT_GE(lines.glyphs[windowY], printing);
    EXPECT_LE(lines.glyphs[windowY], static_cast<int>(line.size()));
    EXPECT_EQ(lines.firstX[windowY], 50);
    EXPECT_STREQ(textBuffer, line.c_str());
}

TEST_F(OverlayText, StatisticsRestoreMatricesAndListBase) {
    Kaleidoscope& scene = useScene();
    ASSERT_FALSE(HasFailure());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, -3);
    glListBase(5);
    while (glGetError() != GL_NO_ERROR) {
    }
    const MatrixPair before = MatrixPair::current();

    drawStatistics(scene, font_.get());

    EXPECT_TRUE(matricesAsBefore(before));
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(integerState(GL_LIST_BASE), 5);
    EXPECT_TRUE(noGlError());
}

TEST_F(OverlayText, StatisticsShowOverAFrameWhateverItsDepthBufferHeld) {
    Kaleidoscope& scene = useScene();
    ASSERT_FALSE(HasFailure());
    for (bool glow : {false, true}) {
        SCOPED_TRACE(glow ? "glow on" : "glow off");
        scene.glowOff = !glow;
        // Depth nearer than the overlay's text: a frame that read it or left
        // it so with the depth test on would hide the text.
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        sceneFixture_->renderAt(2.0);
        drawStatistics(scene, font_.get());
        const std::vector<unsigned char> overNearDepth = readPixels();

        glClear(GL_DEPTH_BUFFER_BIT);
        sceneFixture_->renderAt(2.0);
        drawStatistics(scene, font_.get());
        EXPECT_FALSE(textPixels().empty());
        EXPECT_TRUE(overNearDepth == readPixels());
    }
}
