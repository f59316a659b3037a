// The Linux side of the Win32 font calls; on Windows the system's own GDI
// answers them, so these tests stay on Linux.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/opengl.h"
#include "support/headless_gl.h"

namespace {

const int glyphCount = 224;  // character codes 32 to 255
const int canvas = 160;
const int originX = 40;
const int originY = 60;

// Where one glyph list put pixels, relative to the origin on the base line,
// and how far it moved the raster position.
struct GlyphPrint {
    bool empty = true;
    int left = 0, right = 0, bottom = 0, top = 0;  // inclusive pixel bounds
    float advance = 0;
    int bottomRowWidth = 0, topRowWidth = 0;
};

// A device context of any value will do: no window is needed for fonts.
HDC fakeDeviceContext(uintptr_t value) { return reinterpret_cast<HDC>(value); }

HFONT makeFont(int height, const char* face = "Comic Sans MS") {
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_DONTCARE | DEFAULT_PITCH, face);
}

class FontLists : public ::testing::Test {
protected:
    FontLists() : gl_(canvas, canvas) {}
    void TearDown() override {
        for (HFONT font : fonts_) EXPECT_TRUE(DeleteObject(font));
    }
    void SetUp() override {
        ASSERT_TRUE(gl_.ok());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, canvas, 0, canvas, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Builds lists for codes 32..255 from `font` selected into `dc`.
    GLuint buildLists(HDC dc, HFONT font) {
        GLuint base = glGenLists(glyphCount);
        HGDIOBJ previous = SelectObject(dc, font);
        EXPECT_TRUE(wglUseFontBitmapsA(dc, 32, glyphCount, base));
        SelectObject(dc, previous);
        return base;
    }

    GlyphPrint print(GLuint base, unsigned char code) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        glRasterPos2i(originX, originY);
        glCallList(base + code - 32);
        GLfloat raster[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        std::vector<unsigned char> pixels = gl_.readPixels();

        GlyphPrint result;
        result.advance = raster[0] - originX;
        std::vector<int> rowWidths(canvas, 0);
        for (int y = 0; y < canvas; ++y)
            for (int x = 0; x < canvas; ++x) {
                if (pixels[(y * canvas + x) * 3] == 0) continue;
                ++rowWidths[y];
                int dx = x - originX, dy = y - originY;
                if (result.empty) {
                    result = {false, dx, dx, dy, dy, result.advance, 0, 0};
                } else {
                    result.left = std::min(result.left, dx);
                    result.right = std::max(result.right, dx);
                    result.bottom = std::min(result.bottom, dy);
                    result.top = std::max(result.top, dy);
                }
            }
        if (!result.empty) {
            result.bottomRowWidth = rowWidths[originY + result.bottom];
            result.topRowWidth = rowWidths[originY + result.top];
        }
        return result;
    }

    int height(const GlyphPrint& glyph) { return glyph.empty ? 0 : glyph.top - glyph.bottom + 1; }

    // A font the fixture deletes at the end, once nothing selects it.
    HFONT font(int height) {
        fonts_.push_back(makeFont(height));
        return fonts_.back();
    }

    HeadlessGl gl_;
    std::vector<HFONT> fonts_;
};

}  // namespace

TEST(FontDevice, ScreenHas96DotsPerInch) {
    EXPECT_EQ(GetDeviceCaps(fakeDeviceContext(0x10), LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(fakeDeviceContext(0x10), LOGPIXELSX), 96);
    EXPECT_EQ(MulDiv(12, 96, 72), 16);
}

// Each device context has its own selected font; the first select returns
// the context's stock font, which selects back like any other.
TEST(FontDevice, SelectionIsKeptPerDeviceContext) {
    HDC first = fakeDeviceContext(0x20), second = fakeDeviceContext(0x21);
    HFONT small = makeFont(-10), large = makeFont(-30);
    HGDIOBJ stock = SelectObject(first, small);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(second, large), stock);
    EXPECT_EQ(SelectObject(first, large), small);
    EXPECT_EQ(SelectObject(first, stock), large);
    EXPECT_EQ(SelectObject(second, stock), large);
    EXPECT_EQ(SelectObject(first, nullptr), nullptr);
    EXPECT_TRUE(DeleteObject(small));
    EXPECT_TRUE(DeleteObject(large));
}

TEST(FontDevice, SelectedFontIsNotDeleted) {
    HDC dc = fakeDeviceContext(0x30);
    HFONT font = makeFont(-16);
    HGDIOBJ stock = SelectObject(dc, font);
    EXPECT_FALSE(DeleteObject(font));
    SelectObject(dc, stock);
    EXPECT_TRUE(DeleteObject(font));
}

TEST_F(FontLists, EveryCodeGetsAListAndPixelStoreIsKept) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GLuint base = buildLists(fakeDeviceContext(0x40), font(-16));
    for (int i = 0; i < glyphCount; ++i) EXPECT_TRUE(glIsList(base + i)) << i + 32;
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The raster position is the glyph's origin on the base line; rows are the
// right way up.
TEST_F(FontLists, GlyphsStandOnTheBaseLineUpright) {
    GLuint base = buildLists(fakeDeviceContext(0x41), font(-16));
    GlyphPrint h = print(base, 'H'), p = print(base, 'p'), l = print(base, 'L'),
               t = print(base, 'T');
    ASSERT_FALSE(h.empty);
    EXPECT_EQ(h.bottom, 0);
    EXPECT_GE(h.left, 0);
    EXPECT_LT(h.right, h.advance);
    EXPECT_LT(p.bottom, -1);  // the descender hangs below the base line
    EXPECT_GT(l.bottomRowWidth, l.topRowWidth);
    EXPECT_GT(t.topRowWidth, t.bottomRowWidth);
}

// A negative height is the em height in pixels, a positive one the taller
// cell, so the same number gives a smaller face.
TEST_F(FontLists, NegativeHeightIsTheCharacterHeight) {
    HDC dc = fakeDeviceContext(0x42);
    int em16 = height(print(buildLists(dc, font(-16)), 'H'));
    int em32 = height(print(buildLists(dc, font(-32)), 'H'));
    int cell16 = height(print(buildLists(dc, font(16)), 'H'));
    EXPECT_GE(em16, 9);  // capitals stand 0.6 to 0.8 of the em high
    EXPECT_LE(em16, 13);
    EXPECT_NEAR(em32, 2 * em16, 2);
    EXPECT_LT(cell16, em16);
}

TEST_F(FontLists, BlankAndUndefinedCodes) {
    GLuint base = buildLists(fakeDeviceContext(0x43), font(-16));
    GlyphPrint space = print(base, ' ');
    EXPECT_TRUE(space.empty);
    EXPECT_GE(space.advance, 3);
    for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        GlyphPrint glyph = print(base, undefined);
        EXPECT_TRUE(glyph.empty) << int(undefined);
        EXPECT_EQ(glyph.advance, 0) << int(undefined);
    }
}

// Codes 128..255 are Windows-1252 characters, not Latin-1 control codes.
TEST_F(FontLists, UpperCodesDrawWindows1252Characters) {
    GLuint base = buildLists(fakeDeviceContext(0x44), font(-16));
    GlyphPrint h = print(base, 'H');
    GlyphPrint euro = print(base, 0x80), closingQuote = print(base, 0x92),
               lowQuotes = print(base, 0x84), e = print(base, 'e'), eAcute = print(base, 0xE9);
    EXPECT_FALSE(euro.empty);
    EXPECT_GT(euro.advance, 0);
    ASSERT_FALSE(closingQuote.empty);
    EXPECT_GT(closingQuote.bottom, h.top / 2);  // ’ hangs at the top
    ASSERT_FALSE(lowQuotes.empty);
    EXPECT_LT(lowQuotes.top, h.top / 2);  // „ sits on the base line
    ASSERT_FALSE(eAcute.empty);
    EXPECT_GT(eAcute.top, e.top + 1);  // the accent above the e
}

TEST_F(FontLists, EachDeviceContextDrawsWithItsOwnFont) {
    HDC small = fakeDeviceContext(0x45), large = fakeDeviceContext(0x46);
    HGDIOBJ stockSmall = SelectObject(small, font(-12));
    HGDIOBJ stockLarge = SelectObject(large, font(-36));
    GLuint smallBase = glGenLists(glyphCount), largeBase = glGenLists(glyphCount);
    ASSERT_TRUE(wglUseFontBitmapsA(small, 32, glyphCount, smallBase));
    ASSERT_TRUE(wglUseFontBitmapsA(large, 32, glyphCount, largeBase));
    EXPECT_GT(height(print(largeBase, 'H')), 2 * height(print(smallBase, 'H')));
    SelectObject(small, stockSmall);
    SelectObject(large, stockLarge);
}

TEST_F(FontLists, ContextWithoutSelectionUsesItsStockFont) {
    GLuint base = glGenLists(glyphCount);
    ASSERT_TRUE(wglUseFontBitmapsA(fakeDeviceContext(0x47), 32, glyphCount, base));
    EXPECT_FALSE(print(base, 'H').empty);
}

#endif
