/*
 * Checks the committed artwork: two JPEG masks, an icon file and a PNG. Every test loads its file
 * through resourcePath, and the pictures are decoded by the reference JPEG decoder, by libpng or
 * by the small icon reader below, so the assertions look at pixels and header fields. The
 * byte-for-byte comparison is compiled only when GLIMMORA_ARTGEN is defined; the other tests hold
 * without the generator. The icon reader serves two tests, as the PNG is compared with the first
 * image it reads from the icon file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "support/jpeg_reference.h"

namespace {

std::string resourcePath(const std::string& file) {
    return std::string(GLIMMORA_RESOURCES) + "/" + file;
}

const char* const generatedFiles[] = {"discs_mask.jpg", "logo_mask.jpg", "glimmora.ico",
                                      "glimmora_icon.png"};

// The box of pixels at least `level` bright, inclusive.
struct InkBox {
    // The box starts inside out, so the first pixel found sets all four sides through min and max.
    // If no pixel is bright enough, right - left stays far below zero and the size checks fail.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Looks at the columns from x0 to x0 + width - 1 over the full height. The picture must have one
// byte per pixel, and the columns must lie inside it.
InkBox inkBox(const ReferenceJpeg& picture, int x0, int width, int level) {
    InkBox box;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            if (picture.pixels[static_cast<size_t>(y) * picture.width + x] >= level) {
                // Columns are counted from x0 but rows from the top of the picture: with x0 = 128,
                // a pixel in column 140 gives 12.
                box.left = std::min(box.left, x - x0);
                box.right = std::max(box.right, x - x0);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// Little-endian, as icon files store their numbers. The caller makes sure that at + 1 is inside
// the file.
unsigned readWord(const std::vector<unsigned char>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

// The low word comes first: the bytes 28 01 00 00 (hex) give 0x128, which is 296.
unsigned readDword(const std::vector<unsigned char>& bytes, size_t at) {
    return readWord(bytes, at) | readWord(bytes, at + 2) << 16;
}

// One icon of the .ico file as RGBA, top row first, see-through pixels zero.
std::vector<unsigned char> iconImageRgba(const std::vector<unsigned char>& file, int entry,
                                         int& size) {
    // A 6-byte header comes first, then 16 bytes for each entry, so entry 1 starts at byte 22.
    const size_t directory = 6 + 16 * static_cast<size_t>(entry);
    size = file[directory];
    const size_t bitmap = readDword(file, directory + 12);
    // The bitmap's first field is the length of its own header, and the palette follows directly
    // after it.
    const size_t paletteAt = bitmap + readDword(file, bitmap);
    const size_t colourAt = paletteAt + 16 * 4;
    // Rows are padded to whole 32-bit units: at 4 bits a pixel, 32 pixels take 16 bytes and 16
    // pixels take 8.
    const size_t colourRow = (size * 4 + 31) / 32 * 4;
    const size_t maskAt = colourAt + colourRow * size;
    // The mask has one bit a pixel with the same padding, so a 16-pixel row takes 4 bytes, two of
    // them unused.
    const size_t maskRow = (size + 31) / 32 * 4;
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        // The file keeps its rows bottom first, in the colours and in the mask alike.
        const size_t storedRow = size - 1 - y;
        for (int x = 0; x < size; ++x) {
            // A set mask bit means see-through, and the highest bit of a byte is its leftmost
            // pixel.
            bool seeThrough = file[maskAt + storedRow * maskRow + x / 8] & (0x80 >> (x % 8));
            if (seeThrough) {
                continue;
            }
            unsigned char pair = file[colourAt + storedRow * colourRow + x / 2];
            // Two pixels share a byte, the left one in the high half.
            unsigned index = x % 2 == 0 ? pair >> 4 : pair & 0x0f;
            unsigned char* pixel = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            // Palette entries are stored blue, green, red, so the order is turned round here.
            pixel[0] = file[paletteAt + index * 4 + 2];
            pixel[1] = file[paletteAt + index * 4 + 1];
            pixel[2] = file[paletteAt + index * 4];
            pixel[3] = 255;
        }
    }
    return rgba;
}

// Returns an empty vector when the file can't be opened or decoded; width and height are then left
// as they were.
std::vector<unsigned char> pngRgba(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return {};
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer from the format: 32 x 32
    // pixels at 4 bytes make 4096.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        return {};
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgba;
}

}  // namespace

#ifdef GLIMMORA_ARTGEN
TEST(Art, TheGeneratorReproducesTheCommittedFilesByteForByte) {
    // A writable array, because mkdtemp puts the name it made in place of the X's.
    char scratch[] = "/tmp/glimmora-art-XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    const std::string command = std::string(GLIMMORA_ARTGEN) + " " + scratch;
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* file : generatedFiles) {
        const std::string generated = std::string(scratch) + "/" + file;
        EXPECT_EQ(wholeFile(generated), wholeFile(resourcePath(file))) << file;
        // rmdir removes only an empty directory, so each file goes once it has been compared.
        std::remove(generated.c_str());
    }
    rmdir(scratch);
}
#endif

struct MaskFormat {
    const char* file;
    int width;
    int height;
};

class MaskArtFormat : public testing::TestWithParam<MaskFormat> {};

TEST_P(MaskArtFormat, IsABaselineGrayscaleJpegWithRestartsEvery64Blocks) {
    const std::vector<unsigned char> bytes = wholeFile(resourcePath(GetParam().file));
    const ReferenceJpeg picture = decodeReferenceJpeg(bytes);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, GetParam().width);
    EXPECT_EQ(picture.height, GetParam().height);
    EXPECT_EQ(picture.components, 1);
    EXPECT_EQ(picture.precision, 8);
    EXPECT_FALSE(picture.progressive);
    EXPECT_FALSE(picture.arithmetic);
    // A block is 8 pixels wide, so 64 of them span the 512-pixel picture: one restart for each row
    // of blocks.
    EXPECT_EQ(picture.restartInterval, 64u);
    // The marker that opens a baseline frame. Coded picture data never holds this pair, since a
    // 0xFF data byte is followed there by a zero.
    const unsigned char baselineFrame[] = {0xFF, 0xC0};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), baselineFrame, baselineFrame + 2),
              bytes.end());
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskArtFormat,
                         testing::Values(MaskFormat{"discs_mask.jpg", 512, 64},
                                         MaskFormat{"logo_mask.jpg", 512, 32}));

// Each of the eight shapes is white, centred in its cell and fills most of
// it; only the two rings (cells 2 and 6) reach the cell's edge, and dimly.
TEST(Art, EveryDiscShapeIsCentredInItsCell) {
    const ReferenceJpeg strip = decodeReferenceJpeg(wholeFile(resourcePath("discs_mask.jpg")));
    ASSERT_TRUE(strip.ok);
    for (int cell = 0; cell < 8; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const int x0 = cell * 64;
        int brightest = 0;
        int edge = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                int level = strip.pixels[static_cast<size_t>(y) * 512 + x0 + x];
                brightest = std::max(brightest, level);
                if (x == 0 || y == 0 || x == 63 || y == 63) {
                    edge = std::max(edge, level);
                }
            }
        }
        EXPECT_GE(brightest, 230);
        const bool ring = cell == 2 || cell == 6;
        // A ring's edge has to lie between 10 and 80, so it is neither cut off nor missing; the
        // other shapes may leave at most 8.
        EXPECT_LE(edge, ring ? 80 : 8);
        if (ring) {
            EXPECT_GE(edge, 10);
        }
        // The threshold of 24 is above the edge limit of 8, so outside the ring cells the box
        // can't touch the cell's border.
        const InkBox box = inkBox(strip, x0, 64, 24);
        EXPECT_GE(box.right - box.left, 44);
        EXPECT_GE(box.bottom - box.top, 44);
        // 31.5 is the middle of pixels 0 to 63; a box from 8 to 55 meets it exactly.
        EXPECT_NEAR((box.left + box.right) / 2.0, 31.5, 2.5);
        EXPECT_NEAR((box.top + box.bottom) / 2.0, 31.5, 2.5);
    }
}

TEST(Art, TheLogoIsInkedOverItsBox) {
    const ReferenceJpeg banner = decodeReferenceJpeg(wholeFile(resourcePath("logo_mask.jpg")));
    ASSERT_TRUE(banner.ok);
    const InkBox box = inkBox(banner, 0, 512, 64);
    EXPECT_NEAR(box.left, 46, 1);
    EXPECT_NEAR(box.right, 508, 1);
    EXPECT_NEAR(box.top, 4, 1);
    EXPECT_NEAR(box.bottom, 28, 1);
    EXPECT_GE(*std::max_element(banner.pixels.begin(), banner.pixels.end()), 230);
}

TEST(Art, TheIconFileHoldsA32AndA16PixelSixteenColourIcon) {
    const std::vector<unsigned char> file = wholeFile(resourcePath("glimmora.ico"));
    // Covers the header and both directory entries, 38 bytes, which the checks below index
    // directly.
    ASSERT_GE(file.size(), 6u + 2 * 16);
    EXPECT_EQ(readWord(file, 0), 0u);
    EXPECT_EQ(readWord(file, 2), 1u);
    ASSERT_EQ(readWord(file, 4), 2u);
    const unsigned sizes[] = {32, 16};
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE("icon " + std::to_string(sizes[entry]));
        const size_t directory = 6 + 16 * entry;
        EXPECT_EQ(file[directory], sizes[entry]);
        EXPECT_EQ(file[directory + 1], sizes[entry]);
        EXPECT_EQ(file[directory + 2], 16);
        EXPECT_EQ(readWord(file, directory + 6), 4u);
        const size_t bitmap = readDword(file, directory + 12);
        const size_t length = readDword(file, directory + 8);
        // Stops the test here if the image would run past the end, since iconImageRgba reads these
        // bytes without checking.
        ASSERT_LE(bitmap + length, file.size());
        EXPECT_EQ(readDword(file, bitmap + 4), sizes[entry]);
        // An icon's bitmap states twice its height, as the colour rows and the mask rows are both
        // counted: 64 for the 32-pixel icon.
        EXPECT_EQ(readDword(file, bitmap + 8), 2 * sizes[entry]);
        EXPECT_EQ(readWord(file, bitmap + 14), 4u);
        const size_t rowBytes = (sizes[entry] * 4 + 31) / 32 * 4 + (sizes[entry] + 31) / 32 * 4;
        // Header, palette and rows: 40 + 64 + 20 * 32 = 744 bytes for the large icon, 40 + 64 + 12
        // * 16 = 296 for the small one.
        EXPECT_EQ(length, 40 + 16 * 4 + rowBytes * sizes[entry]);

        int size = 0;
        std::vector<unsigned char> rgba = iconImageRgba(file, entry, size);
        const unsigned char* corner = &rgba[0];
        // Two rows above the middle, in the middle column: row 14, column 16 in the large icon and
        // row 6, column 8 in the small one.
        const unsigned char* screen = &rgba[((size / 2 - 2) * size + size / 2) * 4];
        EXPECT_EQ(corner[3], 0) << "the corners are see-through";
        EXPECT_EQ(screen[3], 255);
        EXPECT_LT(screen[0] + screen[1] + screen[2], 3 * 64) << "the screen is dark";
    }
}

TEST(Art, TheIconPngIsTheLargeIcon) {
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> png =
        pngRgba(resourcePath("glimmora_icon.png"), width, height);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    int size = 0;
    // See-through pixels are compared too: iconImageRgba leaves them all zero, so the PNG must
    // hold zero colour there as well as zero alpha.
    EXPECT_EQ(png, iconImageRgba(wholeFile(resourcePath("glimmora.ico")), 0, size));
}
