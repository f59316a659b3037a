/*
 * Checks JPEG mask decoding and texture upload against the pixels that decodeReferenceJpeg gives
 * for the same bytes. decodeExactly runs the decoder alone and needs no GL context, while
 * loadMaskImage and uploadMaskTexture run under a live HeadlessGl. The helpers that read a texture
 * back query whichever texture is bound at that moment. Ownership follows the same split: after a
 * successful decode the test releases image.pixels with std::free, and after an upload the pointer
 * is null and the record carries a texture name. The broken-data tests send cut or altered bytes
 * through the same decoder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/mask_image.h"
#include "render/opengl.h"
#include "support/headless_gl.h"
#include "support/jpeg_reference.h"

namespace {

std::vector<unsigned char> resourceFile(const char* file) {
    return wholeFile(std::string(GLIMMORA_RESOURCES) + "/" + file);
}

std::vector<unsigned char> fixture(const char* file) {
    return wholeFile(std::string(GLIMMORA_FIXTURES) + "/" + file);
}

// Decodes from an exactly-sized heap copy, so a read past the end is caught.
bool decodeExactly(MaskImage& image, const std::vector<unsigned char>& bytes) {
    // The copy is freed on return, so image.pixels must be memory of its own: the tests read it
    // after this call.
    std::unique_ptr<unsigned char[]> copy = exactCopy(bytes);
    return decodeMaskImage(image, copy.get(), bytes.size());
}

// Reads the texture bound to GL_TEXTURE_2D. The value starts at -1 because a failed GL query
// leaves it untouched, which keeps an error apart from the 0 that GL reports for the width of an
// undefined level.
GLint levelParameter(int level, GLenum parameter) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
    return value;
}

GLint textureParameter(GLenum parameter) {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

// Level 0 of the bound texture, rows in the order GL received them.
std::vector<unsigned char> levelZero(GLenum format, int components) {
    std::vector<unsigned char> pixels(static_cast<size_t>(levelParameter(0, GL_TEXTURE_WIDTH)) *
                                      levelParameter(0, GL_TEXTURE_HEIGHT) * components);
    // With the default pack alignment of 4, GL would pad the rows it writes: a one-byte format 2
    // pixels wide would take 4 bytes a row and overrun a vector sized for tight rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// rowLength counts bytes, which equals the width in pixels for a one-channel mask.
std::vector<unsigned char> upsideDown(const std::vector<unsigned char>& pixels, int rowLength) {
    std::vector<unsigned char> flipped;
    // The comparison comes before the decrement, so the unsigned index ends at 0 without wrapping:
    // 6 bytes in rows of 2 give rows 2, 1 and 0.
    for (size_t row = pixels.size() / rowLength; row-- > 0;) {
        flipped.insert(flipped.end(), pixels.begin() + row * rowLength,
                       pixels.begin() + (row + 1) * rowLength);
    }
    return flipped;
}

// The alignment argument decides where gluScaleImage expects each source row to start; the result
// is written tightly packed. Both pixel store settings stay changed afterwards, so a test of the
// caller's alignment has to read it before calling this.
std::vector<unsigned char> scaledRgb(const std::vector<unsigned char>& pixels, int width,
                                     int height, int alignment, int toWidth, int toHeight) {
    std::vector<unsigned char> scaled(static_cast<size_t>(toWidth) * toHeight * 3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gluScaleImage(GL_RGB, width, height, GL_UNSIGNED_BYTE, pixels.data(), toWidth, toHeight,
                  GL_UNSIGNED_BYTE, scaled.data());
    return scaled;
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size()) {
        // Two bytes differ by 255 at most, so 256 exceeds any tolerance and a size mismatch fails
        // the "at most" checks.
        return 256;
    }
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The bytes are promoted to int before the subtraction, so 10 - 250 gives -240 and counts
        // as 240 instead of wrapping.
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

// Pairs the name that loadMaskImage looks up with the picture file the resulting texture must
// match, and the size expected of both.
struct EmbeddedMask {
    const char* name;
    const char* file;
    int width;
    int height;
};

const EmbeddedMask embeddedMasks[] = {{"JPEG_DISCS_MASK", "discs_mask.jpg", 512, 64},
                                      {"LOGO_MASK", "logo_mask.jpg", 512, 32}};

}  // namespace

class EmbeddedMaskTexture : public testing::TestWithParam<EmbeddedMask> {};

TEST_P(EmbeddedMaskTexture, BecomesAMipmappedAlphaTextureTopRowFirst) {
    const EmbeddedMask& mask = GetParam();
    HeadlessGl gl(16, 16);
    ASSERT_TRUE(gl.ok());
    // MODULATE is GL's initial mode, so the mode is moved away from it first; otherwise the check
    // at the end would pass even if the loader never set it.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    MaskImage image{};

    ASSERT_TRUE(loadMaskImage(image, mask.name));
    EXPECT_EQ(image.width, mask.width);
    EXPECT_EQ(image.height, mask.height);
    EXPECT_EQ(image.bitsPerPixel, 8);
    // The upload has consumed the pixels, so there is nothing to free here, unlike after a plain
    // decode.
    EXPECT_EQ(image.pixels, nullptr);
    ASSERT_NE(image.textureName, 0u);
    EXPECT_TRUE(glIsTexture(image.textureName));
    // The loader leaves the new texture bound, and the level and parameter queries below depend on
    // that.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), image.textureName);

    // 512 wide: levels 0 to 9, down to 1 x 1, and nothing beyond.
    for (int level = 0; level < 10; ++level) {
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), mask.width >> level)
            << "level " << level;
        // The height reaches 1 before the width does: at level 7 a height of 64 gives 64 >> 7 = 0,
        // which GL keeps at 1.
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT), std::max(1, mask.height >> level))
            << "level " << level;
    }
    EXPECT_EQ(levelParameter(10, GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_ALPHA);

    const ReferenceJpeg reference = decodeReferenceJpeg(resourceFile(mask.file));
    ASSERT_TRUE(reference.ok);
    // A picture equal to its own mirror image would match whichever way up it was loaded, so the
    // comparison below would prove nothing about row order.
    ASSERT_NE(reference.pixels, upsideDown(reference.pixels, mask.width))
        << "the picture cannot show its orientation";
    // Exact equality is possible because both sides of each mask are powers of two, so level 0 is
    // not rescaled.
    EXPECT_EQ(levelZero(GL_ALPHA, 1), reference.pixels);

    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    // GL keeps an error flag until it is read, so this one call also covers the loader and the
    // queries above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Embedded, EmbeddedMaskTexture, testing::ValuesIn(embeddedMasks));

TEST(MaskLoader, EveryWindowGetsItsOwnTexturesOfBothMasks) {
    // Each pass creates its own HeadlessGl, and texture names belong to a context. A loader that
    // remembered names from the first window would hand the second one names that were never
    // created there.
    for (int window = 0; window < 2; ++window) {
        HeadlessGl gl(16, 16);
        ASSERT_TRUE(gl.ok());
        MaskImage discs{};
        MaskImage logo{};
        ASSERT_TRUE(loadMaskImage(discs, "JPEG_DISCS_MASK"));
        ASSERT_TRUE(loadMaskImage(logo, "LOGO_MASK"));
        EXPECT_NE(discs.textureName, logo.textureName);
        EXPECT_TRUE(glIsTexture(discs.textureName));
        EXPECT_TRUE(glIsTexture(logo.textureName));
    }
}

TEST(MaskLoader, DecodesTheMaskRowsInPictureOrder) {
    const std::vector<unsigned char> bytes = resourceFile("discs_mask.jpg");
    MaskImage image{};
    ASSERT_TRUE(decodeExactly(image, bytes));
    // Stops the test before std::equal reads through a null pointer.
    ASSERT_NE(image.pixels, nullptr);
    const ReferenceJpeg reference = decodeReferenceJpeg(bytes);
    ASSERT_TRUE(reference.ok);
    // image.pixels carries no length, so the size of the reference bounds the comparison.
    EXPECT_TRUE(std::equal(reference.pixels.begin(), reference.pixels.end(), image.pixels));
    std::free(image.pixels);
}

// 30 pixels of 3 bytes: rows of 90 bytes, which the default unpack alignment
// of 4 would misread.
TEST(MaskLoader, AColourJpegBecomesAnRgbTextureOfTightlyPackedRows) {
    HeadlessGl gl(16, 16);
    ASSERT_TRUE(gl.ok());
    const std::vector<unsigned char> bytes = fixture("colour.jpg");
    const ReferenceJpeg reference = decodeReferenceJpeg(bytes);
    ASSERT_TRUE(reference.ok);
    ASSERT_EQ(reference.components, 3);

    MaskImage image{};
    ASSERT_TRUE(decodeExactly(image, bytes));
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(image.height, 20);
    // The decoded rows must be compared before the upload, which sets image.pixels to null.
    ASSERT_TRUE(std::equal(reference.pixels.begin(), reference.pixels.end(), image.pixels));

    // 8 differs both from GL's default of 4 and from the 1 that tight rows need, so either of
    // those left behind by the upload would show.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    ASSERT_TRUE(uploadMaskTexture(image));
    EXPECT_EQ(image.pixels, nullptr);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8) << "the caller's unpack alignment is restored";
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);

    // GLU scales the picture to powers of two with its own filter; scale the
    // reference with gluScaleImage, reading its rows tightly packed, and allow
    // for the difference of the two filters. Rows read 4-byte aligned would
    // be skewed by two bytes each, far beyond that.
    const int width = levelParameter(0, GL_TEXTURE_WIDTH);
    const int height = levelParameter(0, GL_TEXTURE_HEIGHT);
    const std::vector<unsigned char> tight = scaledRgb(reference.pixels, 30, 20, 1, width, height);
    const std::vector<unsigned char> skewed = scaledRgb(reference.pixels, 30, 20, 4, width, height);
    // Shows that the final check can tell the cases apart: misread rows differ by more than 64
    // somewhere, while the filters are allowed 16.
    ASSERT_GT(largestDifference(tight, skewed), 64);
    EXPECT_LE(largestDifference(levelZero(GL_RGB, 3), tight), 16);
}

class MissingMask : public testing::TestWithParam<const char*> {};

TEST_P(MissingMask, LeavesTheRecordAloneAndMakesNoTexture) {
    HeadlessGl gl(16, 16);
    ASSERT_TRUE(gl.ok());
    GLuint before = 0;
    // Takes one name before the load and one after. The load used none if the second follows
    // directly on the first, which relies on GL handing out names in sequence.
    glGenTextures(1, &before);
    MaskImage image{};

    EXPECT_FALSE(loadMaskImage(image, GetParam()));
    const MaskImage untouched{};
    // Comparing the whole record instead of chosen fields also covers a field added later.
    EXPECT_EQ(std::memcmp(&image, &untouched, sizeof image), 0);
    GLuint after = 0;
    glGenTextures(1, &after);
    EXPECT_EQ(after, before + 1) << "no texture name was used up";
}

// The last name is a valid one with a character added, which a lookup by prefix would wrongly
// accept.
INSTANTIATE_TEST_SUITE_P(Names, MissingMask,
                         testing::Values("NO_SUCH_MASK", "", "JPEG_DISCS_MASK2"));

namespace {

// The decodes field holds the expected outcome, and what names the case in a failure message.
struct BrokenData {
    const char* what;
    std::vector<unsigned char> bytes;
    bool decodes;
};

// Takes the bytes by value, so the caller's vector keeps its full length.
std::vector<unsigned char> withLength(std::vector<unsigned char> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// An application segment that claims more bytes than the data hold: the
// decoder skips past the end of the data and must stop there.
std::vector<unsigned char> overlongSegment() {
    // The length field 0xFFF0 claims 65520 bytes, counting its own two, but only 12 follow.
    std::vector<unsigned char> bytes = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0};
    bytes.insert(bytes.end(), 12, 0x41);
    return bytes;
}

// Data that end after the headers still decode, with the missing rows filled in; data without a
// usable image or with a damaged table must fail.
std::vector<BrokenData> brokenData() {
    return {
        {"a copy cut short inside the scan", fixture("truncated.jpg"), true},
        {"a damaged Huffman table", fixture("corrupted.jpg"), false},
        {"bytes that are no JPEG", fixture("not_a_jpeg.bin"), false},
        {"only the start-of-image marker", {0xFF, 0xD8}, false},
        {"a single byte", {0xFF}, false},
        {"an over-long segment", overlongSegment(), false},
        {"the header without its scan", withLength(fixture("colour.jpg"), 329), true},
    };
}

}  // namespace

TEST(MaskLoader, BrokenDataFailsOrDecodesWithinItsBytes) {
    for (const BrokenData& data : brokenData()) {
        SCOPED_TRACE(data.what);
        // Empty bytes would fail to decode for a different reason and could pass as one of the
        // expected failures.
        ASSERT_FALSE(data.bytes.empty());
        MaskImage image{};
        bool decoded = decodeExactly(image, data.bytes);
        EXPECT_EQ(decoded, data.decodes);
        if (decoded) {
            EXPECT_EQ(image.width, 30);
            EXPECT_EQ(image.height, 20);
            EXPECT_NE(image.pixels, nullptr);
            std::free(image.pixels);
        } else {
            // A failed decode leaves nothing to free, so callers need no cleanup on that path.
            EXPECT_EQ(image.pixels, nullptr);
            EXPECT_EQ(image.textureName, 0u);
        }
    }
}

// Past the last byte the decoder sees an end of image, as with libjpeg's own
// memory source, and fills the missing rows the library's way.
TEST(MaskLoader, ACutShortPictureDecodesAsLibjpegsMemorySourceDoes) {
    const std::vector<unsigned char> cut = fixture("truncated.jpg");
    const ReferenceJpeg reference = decodeReferenceJpeg(cut);
    ASSERT_TRUE(reference.ok);
    MaskImage image{};
    ASSERT_TRUE(decodeExactly(image, cut));
    EXPECT_TRUE(std::equal(reference.pixels.begin(), reference.pixels.end(), image.pixels));
    std::free(image.pixels);
}

// Every length of a real mask, and damage at many places, never leads the
// decoder outside the bytes it was given; what fails leaves no pixels.
TEST(MaskLoader, DamagedMasksStayWithinTheirBytes) {
    const std::vector<unsigned char> whole = resourceFile("discs_mask.jpg");
    std::vector<std::vector<unsigned char>> damaged;
    // Samples the lengths 1, 212, 423 and so on. Zero is left to NoBytesAtAllFail.
    for (size_t length = 1; length < whole.size(); length += 211) {
        damaged.push_back(withLength(whole, length));
    }
    // Starts at 2 so that the start-of-image marker stays whole and the damage falls on what
    // follows it. XOR with a nonzero value is certain to change the byte.
    for (size_t at = 2; at < whole.size(); at += 503) {
        std::vector<unsigned char> bytes = whole;
        bytes[at] ^= 0x5A;
        damaged.push_back(bytes);
    }
    int failures = 0;
    for (const auto& bytes : damaged) {
        MaskImage image{};
        if (decodeExactly(image, bytes)) {
            EXPECT_EQ(image.width, 512);
            EXPECT_EQ(image.height, 64);
            // Damage may still leave a decodable picture. The reference then has to accept the
            // same bytes and give the same pixels.
            const ReferenceJpeg reference = decodeReferenceJpeg(bytes);
            EXPECT_TRUE(reference.ok &&
                        std::equal(reference.pixels.begin(), reference.pixels.end(), image.pixels));
            std::free(image.pixels);
        } else {
            EXPECT_EQ(image.pixels, nullptr);
            ++failures;
        }
    }
    // Guards the loop itself: without a failure, the branch that expects null pixels would never
    // have run.
    EXPECT_GT(failures, 0) << "the shortest copies hold no image at all";
}

TEST(MaskLoader, NoBytesAtAllFail) {
    MaskImage image{};
    // A valid pointer with length 0 tests the length check separately from the null pointer.
    const unsigned char none[1] = {0};
    EXPECT_FALSE(decodeMaskImage(image, nullptr, 0));
    EXPECT_FALSE(decodeMaskImage(image, none, 0));
    EXPECT_EQ(image.pixels, nullptr);
}
