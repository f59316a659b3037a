/*
 * Writes PNG files through the snapshot code and reads them back, checking names, chunk layout,
 * texts, pixel order and what remains on disk after a failure. Pictures go in bottom row first, as
 * OpenGL reads them, and must come out top row first. Where a test passes ++snapshotCounter, that
 * is the first number to try; if its name is taken, the search moves on and leaves the counter at
 * the number it stopped at. File names are relative to the working directory.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/scene_fixture.h"
#include "support/snapshot_files.h"

TEST_F(SnapshotFiles, NameCarriesPaddedSizeAndNumber) {
    struct Case {
        // Sizes are padded to at least three digits, the number is not: 90 becomes 090, while 1024
        // and the number 12 stay as they are.
        int width, height, number;
        const char* name;
    } cases[] = {{1024, 768, 1, "snap_1024_x_768_1.png"},
                 {640, 90, 1, "snap_640_x_090_1.png"},
                 {5, 7, 12, "snap_005_x_007_12.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> picture = markedPicture(c.width, c.height);
        EXPECT_TRUE(writeSnapshotPng(c.number, c.width, c.height, picture.data()));
        EXPECT_TRUE(fs::is_regular_file(c.name));
        EXPECT_EQ(titleOf(c.name), c.name);
    }
    EXPECT_EQ(fileNames().size(), 3u);
}

TEST_F(SnapshotFiles, HoldsExactlyHeaderThreeTextsImageAndEnd) {
    std::vector<unsigned char> picture = markedPicture(300, 200);
    ASSERT_TRUE(writeSnapshotPng(1, 300, 200, picture.data()));
    std::vector<PngChunk> chunks = readPngChunks("snap_300_x_200_1.png");
    // IHDR, three texts, at least one IDAT and IEND make six; the fixed indexes below need them.
    ASSERT_GE(chunks.size(), 6u);

    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width and height are big-endian 32-bit numbers, 300 being 1 * 256 + 44; then come bit depth
    // 8, colour type 2 for RGB, and zeros for compression, filter and interlace.
    const std::vector<unsigned char> header = {0, 0, 1, 44, 0, 0, 0, 200, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks[0].data, header);
    EXPECT_EQ(chunks[1].type, "tEXt");
    // The explicit length, 5 + 1 + 20 = 26, keeps the zero byte between keyword and text, at which
    // a plain literal would end.
    EXPECT_EQ(std::string(chunks[1].data.begin(), chunks[1].data.end()),
              std::string("Title\0snap_300_x_200_1.png", 26));
    EXPECT_EQ(chunks[2].type, "tEXt");
    EXPECT_EQ(std::string(chunks[2].data.begin(), chunks[2].data.end()),
              std::string("Author\0Ostrevane", 16));
    EXPECT_EQ(chunks[3].type, "zTXt");
    // Eleven letters, the zero byte and the compression method byte make 13. The rest is deflated,
    // so its text is compared after decoding below.
    EXPECT_EQ(std::string(chunks[3].data.begin(), chunks[3].data.begin() + 13),
              std::string("Description\0\0", 13));
    for (size_t i = 4; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT") << i;
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());

    PngPicture decoded;
    ASSERT_TRUE(readPngPicture("snap_300_x_200_1.png", decoded));
    EXPECT_EQ(decoded.interlace, PNG_INTERLACE_NONE);
    int compression = 0;
    EXPECT_EQ(textOf(decoded, "Description", &compression), "Kaleidoscope Snapshot");
    EXPECT_EQ(compression, PNG_TEXT_COMPRESSION_zTXt);
    EXPECT_EQ(textOf(decoded, "Author", &compression), "Ostrevane");
    EXPECT_EQ(compression, PNG_TEXT_COMPRESSION_NONE);
}

TEST_F(SnapshotFiles, PictureIsUprightAndUnsheared) {
    struct Size {
        // None of these widths gives a row length divisible by 4: 4098, 3, 9 and 771 bytes. Row
        // padding assumed by the writer would shear the picture.
        int width, height;
    } sizes[] = {{1366, 20}, {1, 5}, {3, 3}, {257, 2}};
    int number = 0;
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.width);
        std::vector<unsigned char> bottomUp = markedPicture(size.width, size.height);
        ASSERT_TRUE(writeSnapshotPng(++number, size.width, size.height, bottomUp.data()));
        char name[64];
        std::snprintf(name, sizeof name, "snap_%03d_x_%03d_%d.png", size.width, size.height,
                      number);
        PngPicture decoded;
        ASSERT_TRUE(readPngPicture(name, decoded));
        EXPECT_EQ(decoded.width, size.width);
        EXPECT_EQ(decoded.height, size.height);
        EXPECT_TRUE(decoded.rgb == topRowFirst(bottomUp, size.width, size.height));
    }
}

TEST_F(SnapshotFiles, NextRunKeepsEarlierFilesAndTakesFreeNumbers) {
    std::vector<unsigned char> first = markedPicture(8, 8);
    ASSERT_TRUE(writeSnapshotPng(++snapshotCounter, 8, 8, first.data()));
    ASSERT_TRUE(writeSnapshotPng(++snapshotCounter, 8, 8, first.data()));
    std::vector<unsigned char> earlier1 = readFileBytes("snap_008_x_008_1.png");
    std::vector<unsigned char> earlier2 = readFileBytes("snap_008_x_008_2.png");

    snapshotCounter = 0;  // a new process
    std::vector<unsigned char> second(8 * 8 * 3, 200);
    EXPECT_TRUE(writeSnapshotPng(++snapshotCounter, 8, 8, second.data()));
    EXPECT_TRUE(writeSnapshotPng(++snapshotCounter, 8, 8, second.data()));

    // After the reset the first call asks for 1, finds 1 and 2 taken and settles on 3; the counter
    // follows, so the second call asks for 4 at once.
    EXPECT_EQ(snapshotCounter, 4);
    EXPECT_EQ(readFileBytes("snap_008_x_008_1.png"), earlier1);
    EXPECT_EQ(readFileBytes("snap_008_x_008_2.png"), earlier2);
    EXPECT_EQ(titleOf("snap_008_x_008_3.png"), "snap_008_x_008_3.png");
    EXPECT_EQ(titleOf("snap_008_x_008_4.png"), "snap_008_x_008_4.png");
}

TEST_F(SnapshotFiles, GivesUpAfterABoundedSearchThenGoesOn) {
    for (int number = 1; number <= snapshotNameAttempts; ++number)
        std::ofstream("snap_001_x_001_" + std::to_string(number) + ".png");
    unsigned char pixel[3] = {1, 2, 3};

    EXPECT_FALSE(writeSnapshotPng(++snapshotCounter, 1, 1, pixel));
    // The failed search has moved the counter to the last number tried, so the next call begins
    // one past the occupied names.
    EXPECT_EQ(snapshotCounter, snapshotNameAttempts);
    EXPECT_EQ(fileNames().size(), static_cast<size_t>(snapshotNameAttempts));

    EXPECT_TRUE(writeSnapshotPng(++snapshotCounter, 1, 1, pixel));
    std::string next = "snap_001_x_001_" + std::to_string(snapshotNameAttempts + 1) + ".png";
    EXPECT_EQ(titleOf(next), next);
}

TEST_F(SnapshotFiles, LibraryErrorLeavesNoFile) {
    unsigned char pixel[3] = {0, 0, 0};
    EXPECT_FALSE(writeSnapshotPng(++snapshotCounter, 0, 1, pixel));  // a zero width is refused
    // A refused picture still uses up its number, but does not set off a search for another.
    EXPECT_EQ(snapshotCounter, 1);
    EXPECT_TRUE(fileNames().empty());
}

// A picture written to a path of the caller's choosing: the file's name is its
// title, an older file of that name is replaced, and the snapshot numbering
// is left alone.
TEST_F(SnapshotFiles, PngAtAPathIsUprightTitledByItsNameAndReplacesTheOldFile) {
    ASSERT_TRUE(fs::create_directory("pictures"));
    std::vector<unsigned char> first = markedPicture(257, 3);
    // With 90 in every byte this picture looks the same either way up: it proves the replacement,
    // and the marked picture in upright.png proves the orientation.
    std::vector<unsigned char> second(257 * 3 * 3, 90);
    ASSERT_TRUE(writePngFile("pictures/view.png", 257, 3, first.data()));
    ASSERT_TRUE(writePngFile("pictures/view.png", 257, 3, second.data()));

    PngPicture decoded;
    ASSERT_TRUE(readPngPicture("pictures/view.png", decoded));
    EXPECT_EQ(decoded.width, 257);
    EXPECT_EQ(decoded.height, 3);
    EXPECT_TRUE(decoded.rgb == second);
    EXPECT_EQ(textOf(decoded, "Title"), "view.png");
    EXPECT_EQ(textOf(decoded, "Author"), "Ostrevane");

    ASSERT_TRUE(writePngFile("upright.png", 257, 3, first.data()));
    PngPicture upright;
    ASSERT_TRUE(readPngPicture("upright.png", upright));
    EXPECT_TRUE(upright.rgb == topRowFirst(first, 257, 3));
    EXPECT_EQ(textOf(upright, "Title"), "upright.png");
    EXPECT_EQ(snapshotCounter, 0);
}

TEST_F(SnapshotFiles, PngAtAPathThatFailsLeavesNoFile) {
    unsigned char pixel[3] = {1, 2, 3};
    // No such directory; no width; a width libpng refuses after the file is
    // open (its limit is a million pixels).
    EXPECT_FALSE(writePngFile("missing/view.png", 1, 1, pixel));
    EXPECT_FALSE(writePngFile("empty.png", 0, 1, pixel));
    EXPECT_FALSE(writePngFile("wide.png", 1000001, 1, pixel));
    // Covers wide.png too, which was already open when its width was refused and so has to be
    // removed again.
    EXPECT_TRUE(fileNames().empty());
}

// The scene's own size names the file; the counter runs on across scenes.
TEST_F(SnapshotFiles, SceneSavesItsFrameNumberedInOrder) {
    struct Case {
        int width, height;
        const char* first;
        const char* second;
    } cases[] = {{1024, 768, "snap_1024_x_768_1.png", "snap_1024_x_768_2.png"},
                 {640, 90, "snap_640_x_090_3.png", "snap_640_x_090_4.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        SceneFixture fixture(c.width, c.height);
        ASSERT_TRUE(fixture.scene);
        fixture.renderAt(1.0);
        fixture.scene->saveSnapshot();
        fixture.scene->saveSnapshot();
        // The 640 x 90 names start at 3 although 1 and 2 are free for that size: one counter
        // serves both sizes.
        EXPECT_EQ(titleOf(c.first), c.first);
        EXPECT_EQ(titleOf(c.second), c.second);
    }
    EXPECT_EQ(snapshotCounter, 4);
    EXPECT_EQ(fileNames().size(), 4u);
}

namespace {

// Puts a picture (bottom row first) into the frame buffer pixel for pixel.
void drawPicture(const std::vector<unsigned char>& bottomUp, int width, int height) {
    // The attribute stack does not hold matrices, so they are pushed separately below; pixel
    // storage is client state and needs its own push.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // glDrawPixels makes fragments that pass through texturing, blending and the depth test, which
    // could change or drop them.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // With both matrices at identity this is the lower left corner of the viewport, where the
    // first row goes.
    glRasterPos2f(-1, -1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace

// 1366 pixels make rows of 4098 bytes, not a multiple of 4: a read with the
// default alignment would shear every row.
TEST_F(SnapshotFiles, SceneFrameIsSavedUprightWithoutShear) {
    const int width = 1366, height = 768;
    SceneFixture fixture(width, height);
    ASSERT_TRUE(fixture.scene);
    std::vector<unsigned char> picture = markedPicture(width, height);
    drawPicture(picture, width, height);
    ASSERT_TRUE(fixture.gl.readPixels() == picture);
    // Set after the check above, so that saveSnapshot meets an alignment of 4 and has to cope with
    // it by itself.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    // Saves the frame buffer as it stands; drawing the scene first would overwrite the picture.
    fixture.scene->saveSnapshot();

    PngPicture saved;
    ASSERT_TRUE(readPngPicture("snap_1366_x_768_1.png", saved));
    EXPECT_EQ(saved.width, width);
    EXPECT_EQ(saved.height, height);
    EXPECT_TRUE(saved.rgb == topRowFirst(picture, width, height));
}
