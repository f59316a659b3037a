// Glyphs of GDI's fonts on Linux, for every kind of window: FreeType draws
// them into glBitmap display lists. The face is found through fontconfig, so
// a Windows family name reaches whatever face the system aliases to it.
#include "platform/common/font_records.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What Windows gives for a font height of 0.
const int defaultCharacterHeight = 16;

// Windows-1252 codes 0x80..0x9F; 0 marks the five codes with no character.
const unsigned short windows1252Extras[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// 0 for the codes Windows-1252 leaves undefined.
unsigned long unicodeOfWindows1252(unsigned long code) {
    if (code >= 0x80 && code <= 0x9F) return windows1252Extras[code - 0x80];
    return code;
}

// The file and face index fontconfig picks for the font's family, weight and
// slant; empty when it finds nothing at all.
std::string matchFontFile(const HGDIOBJ__& font, int* faceIndex) {
    FcPattern* pattern = FcPatternCreate();
    if (!font.faceName.empty())
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(font.faceName.c_str()));
    if (font.weight > 0) FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(font.weight));
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, std::abs(font.height));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string path;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, faceIndex) != FcResultMatch) *faceIndex = 0;
    }
    if (match) FcPatternDestroy(match);
    return path;
}

// Windows reads a negative height as the character (em) height in pixels and
// a positive one as the cell height, ascent plus descent as the font's
// Windows metrics give them.
bool setFontHeight(FT_Face face, int height) {
    if (height == 0) height = -defaultCharacterHeight;
    if (!FT_IS_SCALABLE(face)) return face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0;
    if (height < 0) return FT_Set_Pixel_Sizes(face, 0, -height) == 0;
    double cellUnits = face->ascender - face->descender;
    const TT_OS2* metrics = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (metrics && metrics->usWinAscent + metrics->usWinDescent > 0)
        cellUnits = metrics->usWinAscent + metrics->usWinDescent;
    if (cellUnits <= 0) cellUnits = face->units_per_EM;
    double emPixels = height * face->units_per_EM / cellUnits;
    return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(emPixels * 64 + 0.5), 72, 72) == 0;
}

// A FreeType face of the font at its pixel size, released with the object.
class GlyphSource {
public:
    ~GlyphSource() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    bool open(const HGDIOBJ__& font) {
        int faceIndex = 0;
        std::string path = matchFontFile(font, &faceIndex);
        if (path.empty() || FT_Init_FreeType(&library_) != 0) return false;
        if (FT_New_Face(library_, path.c_str(), faceIndex, &face_) != 0) {
            face_ = nullptr;
            return false;
        }
        return setFontHeight(face_, font.height);
    }
    // The glyph of a Unicode character drawn in one bit per pixel, or null.
    FT_GlyphSlot render(unsigned long character) {
        if (FT_Load_Char(face_, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            return nullptr;
        return face_->glyph;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

bool pixelIsSet(const FT_Bitmap& bitmap, const unsigned char* row, unsigned int x) {
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x / 8] >> (7 - x % 8)) & 1;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) return row[x] >= 128;
    return false;
}

// glBitmap wants byte-aligned rows, most significant bit first, bottom row
// first; FreeType gives them top row first in either one or eight bits.
std::vector<GLubyte> bottomUpRows(const FT_Bitmap& bitmap) {
    unsigned int rowBytes = (bitmap.width + 7) / 8;
    std::vector<GLubyte> rows(static_cast<size_t>(rowBytes) * bitmap.rows, 0);
    unsigned int stride = static_cast<unsigned int>(std::abs(bitmap.pitch));
    for (unsigned int y = 0; y < bitmap.rows; ++y) {
        unsigned int memoryRow = bitmap.pitch >= 0 ? y : bitmap.rows - 1 - y;
        const unsigned char* source = bitmap.buffer + static_cast<size_t>(memoryRow) * stride;
        GLubyte* target = &rows[static_cast<size_t>(bitmap.rows - 1 - y) * rowBytes];
        for (unsigned int x = 0; x < bitmap.width; ++x)
            if (pixelIsSet(bitmap, source, x)) target[x / 8] |= 0x80 >> (x % 8);
    }
    return rows;
}

// The list draws the glyph with its origin on the base line at the raster
// position and moves the raster position on by the glyph's advance; a code
// with no character gets an empty list.
void compileGlyph(GlyphSource& source, unsigned long code, GLuint list) {
    unsigned long character = unicodeOfWindows1252(code);
    FT_GlyphSlot glyph = character ? source.render(character) : nullptr;
    glNewList(list, GL_COMPILE);
    if (glyph) {
        std::vector<GLubyte> rows = bottomUpRows(glyph->bitmap);
        GLsizei height = static_cast<GLsizei>(glyph->bitmap.rows);
        GLfloat advance = static_cast<GLfloat>((glyph->advance.x + 32) >> 6);
        glBitmap(static_cast<GLsizei>(glyph->bitmap.width), height,
                 static_cast<GLfloat>(-glyph->bitmap_left),
                 static_cast<GLfloat>(height - glyph->bitmap_top), advance, 0,
                 rows.empty() ? nullptr : rows.data());
    }
    glEndList();
}

}  // namespace

bool platform::compileGlyphLists(const HGDIOBJ__& font, DWORD first, DWORD count, DWORD listBase) {
    GlyphSource source;
    if (!source.open(font)) return false;
    for (DWORD i = 0; i < count; ++i) compileGlyph(source, first + i, listBase + i);
    return true;
}
