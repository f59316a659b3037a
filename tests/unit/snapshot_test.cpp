#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/snapshot.h"
#include "support/png_reader.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Every test runs in a fresh directory of its own, never in the repository,
// and starts as a new run of the program would: with the counter at 0.
class SnapshotFiles : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        directory_ = fs::temp_directory_path() /
                     ("glimmora-snapshots-" + std::to_string(now) + "-" + std::to_string(++serial));
        ASSERT_TRUE(fs::create_directory(directory_));
        previous_ = fs::current_path();
        fs::current_path(directory_);
        snapshotCounter = 0;
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::permissions(directory_, fs::perms::owner_all);
        fs::remove_all(directory_);
    }
    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path directory_;
    fs::path previous_;
};

// Every pixel differs from its neighbours in each direction, so a flipped,
// shifted or sheared row cannot match. Bottom row first, as GL reads it.
std::vector<unsigned char> markedPicture(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<unsigned char>(x);
            pixel[1] = static_cast<unsigned char>(y);
            pixel[2] = static_cast<unsigned char>((x >> 8) * 16 + (y >> 8) + 7 * (x + y));
        }
    return rgb;
}

std::vector<unsigned char> topRowFirst(const std::vector<unsigned char>& bottomUp, int width,
                                       int height) {
    std::vector<unsigned char> flipped(bottomUp.size());
    size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int row = 0; row < height; ++row)
        std::copy_n(&bottomUp[(height - 1 - row) * rowBytes], rowBytes, &flipped[row * rowBytes]);
    return flipped;
}

std::string textOf(const PngPicture& picture, const std::string& key, int* compression = nullptr) {
    for (const PngTextEntry& entry : picture.texts)
        if (entry.key == key) {
            if (compression) *compression = entry.compression;
            return entry.text;
        }
    return "<missing>";
}

std::string titleOf(const std::string& path) {
    PngPicture picture;
    if (!readPngPicture(path, picture)) return "<unreadable>";
    return textOf(picture, "Title");
}

}  // namespace

TEST_F(SnapshotFiles, NameCarriesPaddedSizeAndNumber) {
    struct Case {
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
    ASSERT_GE(chunks.size(), 6u);

    EXPECT_EQ(chunks[0].type, "IHDR");
    const std::vector<unsigned char> header = {0, 0, 1, 44, 0, 0, 0, 200, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks[0].data, header);
    EXPECT_EQ(chunks[1].type, "tEXt");
    EXPECT_EQ(std::string(chunks[1].data.begin(), chunks[1].data.end()),
              std::string("Title\0snap_300_x_200_1.png", 26));
    EXPECT_EQ(chunks[2].type, "tEXt");
    EXPECT_EQ(std::string(chunks[2].data.begin(), chunks[2].data.end()),
              std::string("Author\0Ostrevane", 16));
    EXPECT_EQ(chunks[3].type, "zTXt");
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
        int width, height;
    } sizes[] = {{1366, 20}, {1, 5}, {3, 3}, {257, 2}};
    int number = 0;
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.width);
        std::vector<unsigned char> bottomUp = markedPicture(size.width, size.height);
        ASSERT_TRUE(writeSnapshotPng(++number, size.width, size.height, bottomUp.data()));
        char name[64];
        std::snprintf(name, sizeof name, "snap_%03d_x_%03d_%d.png", size.width, size.height, number);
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
    EXPECT_EQ(snapshotCounter, snapshotNameAttempts);
    EXPECT_EQ(fileNames().size(), static_cast<size_t>(snapshotNameAttempts));

    EXPECT_TRUE(writeSnapshotPng(++snapshotCounter, 1, 1, pixel));
    std::string next = "snap_001_x_001_" + std::to_string(snapshotNameAttempts + 1) + ".png";
    EXPECT_EQ(titleOf(next), next);
}

TEST_F(SnapshotFiles, LibraryErrorLeavesNoFile) {
    unsigned char pixel[3] = {0, 0, 0};
    EXPECT_FALSE(writeSnapshotPng(++snapshotCounter, 0, 1, pixel));  // a zero width is refused
    EXPECT_EQ(snapshotCounter, 1);
    EXPECT_TRUE(fileNames().empty());
}

// Links, file-size limits and dropping root are POSIX matters.
#ifndef _WIN32

namespace {

// Runs `body` in a child process (which may drop root or limit file sizes
// without touching this process) and returns its exit status.
template <typename Body>
int inChildProcess(Body body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const int childWroteFile = 100;
const int childCouldNotDropRoot = 101;

}  // namespace

TEST_F(SnapshotFiles, ExistingFileAndLinkOfTheNameAreLeftAlone) {
    { std::ofstream("snap_004_x_004_1.png") << "earlier"; }
    fs::create_symlink("elsewhere.png", "snap_004_x_004_2.png");
    std::vector<unsigned char> picture = markedPicture(4, 4);

    EXPECT_TRUE(writeSnapshotPng(++snapshotCounter, 4, 4, picture.data()));

    EXPECT_EQ(snapshotCounter, 3);
    EXPECT_EQ(titleOf("snap_004_x_004_3.png"), "snap_004_x_004_3.png");
    std::vector<unsigned char> kept = readFileBytes("snap_004_x_004_1.png");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
    EXPECT_TRUE(fs::is_symlink("snap_004_x_004_2.png"));
    EXPECT_FALSE(fs::exists("elsewhere.png"));
}

// A write that fails half-way (the file-size limit standing in for a full
// disk) or one the library refuses leaves no broken file, and its number
// stays used.
TEST_F(SnapshotFiles, FailedWriteLeavesNoFileAndUsesItsNumber) {
    struct Case {
        const char* what;
        int width, height;
        rlim_t sizeLimit;
    } cases[] = {{"fails inside the library", 256, 256, 2048},
                 {"fails when the file is closed", 4, 4, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = inChildProcess([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {c.sizeLimit, c.sizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 0;
            std::vector<unsigned char> noise(static_cast<size_t>(c.width) * c.height * 3);
            unsigned int state = 12345;
            for (unsigned char& byte : noise) byte = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 16);
            bool written = writeSnapshotPng(++snapshotCounter, c.width, c.height, noise.data());
            return written ? childWroteFile : snapshotCounter;
        });
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(fileNames().empty());
    }
}

TEST_F(SnapshotFiles, UnwritableDirectoryEndsQuietly) {
    fs::permissions(directory_, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    int status = inChildProcess([] {
        // Root writes anywhere; the child gives that up first.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return childCouldNotDropRoot;
        unsigned char pixel[3] = {9, 9, 9};
        bool written = writeSnapshotPng(++snapshotCounter, 1, 1, pixel);
        return written ? childWroteFile : snapshotCounter;
    });
    if (status == childCouldNotDropRoot) GTEST_SKIP() << "cannot drop root here";
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(fileNames().empty());
}

#endif
