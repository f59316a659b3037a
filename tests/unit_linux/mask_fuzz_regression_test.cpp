// Inputs the mask fuzzer found or that stand for what it looks for, replayed
// through the decoder, and the size bound that keeps a damaged header from
// asking for gigabytes.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/mask_image.h"
#include "render/opengl.h"
#include "support/headless_gl.h"
#include "support/jpeg_reference.h"

namespace fs = std::filesystem;

namespace {

const std::string fuzzFixtures = std::string(GLIMMORA_FIXTURES) + "/fuzz";

bool decodeExactly(MaskImage& image, const std::vector<unsigned char>& bytes) {
    std::unique_ptr<unsigned char[]> copy = exactCopy(bytes);
    return decodeMaskImage(image, copy.get(), bytes.size());
}

// The same JPEG with the picture size in its start-of-frame segment changed.
std::vector<unsigned char> withClaimedSize(std::vector<unsigned char> bytes, int width,
                                           int height) {
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF &&
            (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC1 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<unsigned char>(height >> 8);
            bytes[i + 6] = static_cast<unsigned char>(height);
            bytes[i + 7] = static_cast<unsigned char>(width >> 8);
            bytes[i + 8] = static_cast<unsigned char>(width);
            return bytes;
        }
    }
    ADD_FAILURE() << "no start-of-frame segment";
    return bytes;
}

// GLU's mipmap build reads one row past the picture when it stretches it
// taller; that row must be ours, and zero, so the texture is the same on
// every run and nothing outside the buffer is read.
bool hasZeroRowAfterThePicture(const MaskImage& image) {
    const size_t rowLength = static_cast<size_t>(image.width) * (image.bitsPerPixel / 8);
    const size_t pictureBytes = rowLength * image.height;
    if (malloc_usable_size(image.pixels) < pictureBytes + rowLength) return false;
    return std::all_of(image.pixels + pictureBytes, image.pixels + pictureBytes + rowLength,
                       [](unsigned char byte) { return byte == 0; });
}

struct ClaimedSize {
    int width;
    int height;
    bool accepted;
};

}  // namespace

TEST(MaskSizeBound, PicturesUpToTheBoundDecodeLargerOnesAreRefusedBeforeAllocating) {
    const std::vector<unsigned char> colour =
        wholeFile(std::string(GLIMMORA_FIXTURES) + "/colour.jpg");
    ASSERT_FALSE(colour.empty());
    const int bound = static_cast<int>(largestMaskSide);
    const ClaimedSize sizes[] = {
        {bound, 20, true},      {30, bound, true},     {bound + 1, 20, false},
        {30, bound + 1, false}, {65500, 65500, false}, {65500, 1, false},
    };
    for (const ClaimedSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        MaskImage image{};
        bool decoded = decodeExactly(image, withClaimedSize(colour, size.width, size.height));
        EXPECT_EQ(decoded, size.accepted);
        if (decoded) {
            EXPECT_EQ(image.width, size.width);
            EXPECT_EQ(image.height, size.height);
            EXPECT_TRUE(image.pixels && hasZeroRowAfterThePicture(image));
        } else {
            EXPECT_EQ(image.pixels, nullptr);
        }
        std::free(image.pixels);
    }
}

// Every kept input either fails cleanly or decodes within the bound and
// uploads without a GL error; the files named huge_* claim 65500 x 65500
// pixels (baseline, progressive, grey and colour) and must be refused.
TEST(MaskFuzzFixtures, ReplayWithinTheirBytesAndTheBound) {
    HeadlessGl gl(8, 8);
    ASSERT_TRUE(gl.ok());
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(fuzzFixtures)) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::vector<unsigned char> bytes = wholeFile(input.string());
        ASSERT_FALSE(bytes.empty());
        MaskImage image{};
        if (decodeExactly(image, bytes)) {
            EXPECT_NE(input.filename().string().rfind("huge_", 0), 0u)
                << "an oversized picture decoded";
            EXPECT_GT(image.width, 0);
            EXPECT_GT(image.height, 0);
            EXPECT_LE(image.width, static_cast<int>(largestMaskSide));
            EXPECT_LE(image.height, static_cast<int>(largestMaskSide));
            ASSERT_NE(image.pixels, nullptr);
            EXPECT_TRUE(hasZeroRowAfterThePicture(image));
            EXPECT_TRUE(uploadMaskTexture(image));
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            glDeleteTextures(1, &image.textureName);
        } else {
            EXPECT_EQ(image.pixels, nullptr);
        }
    }
}

TEST(MaskDecoder, LeavesAZeroRowAfterEveryPictureForTheMipmapBuild) {
    const char* files[] = {"/colour.jpg", "/truncated.jpg", "/fuzz/stretched_mipmap_512x63.jpg"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        MaskImage image{};
        ASSERT_TRUE(decodeExactly(image, wholeFile(std::string(GLIMMORA_FIXTURES) + file)));
        EXPECT_TRUE(hasZeroRowAfterThePicture(image));
        std::free(image.pixels);
    }
}
