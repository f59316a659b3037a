#include "tools/logo_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

const char* const logoFace = "Liberation Serif:style=Bold";
const char* const logoFacePackage = "fonts-liberation2";

namespace {

const char* const logoText = "GLIMMORA";
const int bannerWidth = 512;
const int bannerHeight = 32;
// The inked box, inclusive, in banner pixels.
const int inkLeft = 46;
const int inkRight = 508;
const int inkTop = 4;
const int inkBottom = 28;
// Glyphs are rendered this many times larger and box-filtered down, so the
// letters land on fractional positions and keep their hairlines.
const int oversampling = 8;
// The letters are set wide, as engraved capitals are, so the line fills the
// banner without gaping between them.
const double letterStretch = 1.5;

// Only the second release of the face is accepted: the first has other
// outlines, and the banner must come out the same on every machine.
const int requiredMajorVersion = 2;

bool findFaceFile(std::string& path, std::string& error) {
    if (!FcInit()) {
        error = "fontconfig cannot start";
        return false;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(logoFace));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int version = 0;
    bool found = match != nullptr &&
                 FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                 std::strcmp(reinterpret_cast<const char*>(family), "Liberation Serif") == 0 &&
                 FcPatternGetInteger(match, FC_FONTVERSION, 0, &version) == FcResultMatch &&
                 (version >> 16) >= requiredMajorVersion &&
                 FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        path = reinterpret_cast<const char*>(file);
    } else {
        error = std::string("the face \"") + logoFace + "\" (release 2) is missing: install " +
                logoFacePackage;
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcFini();
    return found;
}

// One letter rendered at the oversampled size, with its ink box placed on
// the oversampled pen line.
struct Letter {
    std::vector<unsigned char> coverage;
    int width = 0;
    int rows = 0;
    int left = 0;  // ink's left edge relative to the pen
    int top = 0;   // ink's top edge above the baseline
    int advance = 0;
};

bool renderLetters(FT_Face face, std::vector<Letter>& letters, std::string& error) {
    for (const char* c = logoText; *c != '\0'; ++c) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*c),
                         FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
            error = std::string("cannot render the letter ") + *c;
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        Letter letter;
        letter.width = static_cast<int>(slot->bitmap.width);
        letter.rows = static_cast<int>(slot->bitmap.rows);
        letter.left = slot->bitmap_left;
        letter.top = slot->bitmap_top;
        letter.advance = static_cast<int>(slot->advance.x >> 6);
        for (int y = 0; y < letter.rows; ++y) {
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            letter.coverage.insert(letter.coverage.end(), row, row + letter.width);
        }
        letters.push_back(letter);
    }
    return true;
}

// Letters a little brighter towards their tops, like lit metal.
double metalSheen(int y) {
    return 1.0 - 0.1 * static_cast<double>(y - inkTop) / (inkBottom - inkTop);
}

// Lays the letters out with even extra spacing so the ink fills the banner's
// inked box exactly, and box-filters the oversampled line into the banner.
void composeBanner(const std::vector<Letter>& letters, GrayImage& banner) {
    int naturalInk = 0;
    int pen = 0;
    int capTop = 0;
    int lowest = 0;
    for (size_t i = 0; i < letters.size(); ++i) {
        capTop = std::max(capTop, letters[i].top);
        lowest = std::max(lowest, letters[i].rows - letters[i].top);
        if (i + 1 < letters.size()) {
            pen += letters[i].advance;
        } else {
            naturalInk = pen + letters[i].left + letters[i].width - letters[0].left;
        }
    }
    const int boxWidth = (inkRight - inkLeft + 1) * oversampling;
    const double tracking = static_cast<double>(boxWidth - naturalInk) / (letters.size() - 1);

    GrayImage line(bannerWidth * oversampling, bannerHeight * oversampling);
    const int baseline = inkTop * oversampling + capTop;
    double penX = inkLeft * oversampling - letters[0].left;
    for (const Letter& letter : letters) {
        int x0 = static_cast<int>(std::lround(penX)) + letter.left;
        int y0 = baseline - letter.top;
        for (int y = 0; y < letter.rows; ++y) {
            for (int x = 0; x < letter.width; ++x) {
                unsigned char& target = line.at(x0 + x, y0 + y);
                target =
                    std::max(target, letter.coverage[static_cast<size_t>(y) * letter.width + x]);
            }
        }
        penX += letter.advance + tracking;
    }
    std::vector<double> coverage(static_cast<size_t>(bannerWidth) * bannerHeight);
    for (int y = 0; y < bannerHeight; ++y) {
        for (int x = 0; x < bannerWidth; ++x) {
            int sum = 0;
            for (int sy = 0; sy < oversampling; ++sy) {
                for (int sx = 0; sx < oversampling; ++sx) {
                    sum += line.at(x * oversampling + sx, y * oversampling + sy);
                }
            }
            coverage[static_cast<size_t>(y) * bannerWidth + x] =
                sum / (255.0 * oversampling * oversampling);
        }
    }
    for (int y = 0; y < bannerHeight; ++y) {
        for (int x = 0; x < bannerWidth; ++x) {
            size_t i = static_cast<size_t>(y) * bannerWidth + x;
            banner.at(x, y) =
                static_cast<unsigned char>(std::lround(255.0 * coverage[i] * metalSheen(y)));
        }
    }
}

// The pixel size at which the tallest letter and the deepest one together
// span the inked rows.
int fitPixelSize(FT_Face face) {
    const int boxHeight = (inkBottom - inkTop + 1) * oversampling;
    int size = boxHeight;
    for (;;) {
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::lround((size + 1) * letterStretch)),
                           size + 1);
        int top = 0;
        int bottom = 0;
        for (const char* c = logoText; *c != '\0'; ++c) {
            FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_NO_HINTING);
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            top = std::max(top, static_cast<int>(std::ceil(m.horiBearingY / 64.0)));
            bottom =
                std::max(bottom, static_cast<int>(std::ceil((m.height - m.horiBearingY) / 64.0)));
        }
        if (top + bottom > boxHeight) {
            break;
        }
        ++size;
    }
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::lround(size * letterStretch)), size);
    return size;
}

}  // namespace

bool drawLogo(GrayImage& banner, std::string& error) {
    std::string facePath;
    if (!findFaceFile(facePath, error)) {
        return false;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, facePath.c_str(), 0, &face) != 0) {
        error = "cannot open " + facePath;
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
        return false;
    }
    fitPixelSize(face);
    std::vector<Letter> letters;
    bool rendered = renderLetters(face, letters, error);
    if (rendered) {
        composeBanner(letters, banner);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return rendered;
}
