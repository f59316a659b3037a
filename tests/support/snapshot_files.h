/*
 * Gives snapshot tests a scratch working directory, a test image and helpers to check the PNGs
 * written. SnapshotFiles switches the process into the new directory before each test and back
 * afterwards, so relative paths land there. markedPicture makes bottom-up pixels, and topRowFirst
 * turns them into the order in which PngPicture holds its rows.
 */
#ifndef GLIMMORA_TESTS_SNAPSHOT_FILES_H
#define GLIMMORA_TESTS_SNAPSHOT_FILES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/snapshot.h"
#include "support/png_reader.h"

namespace fs = std::filesystem;

// Every test runs in a fresh directory of its own, never in the repository,
// and starts as a new run of the program would: with the counter at 0.
class SnapshotFiles : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // The clock value separates runs and the serial separates tests within one process.
        // create_directory returns false for an existing directory, so a clash fails the test.
        directory_ = fs::temp_directory_path() /
                     ("glimmora-snapshots-" + std::to_string(now) + "-" + std::to_string(++serial));
        ASSERT_TRUE(fs::create_directory(directory_));
        previous_ = fs::current_path();
        fs::current_path(directory_);
        snapshotCounter = 0;
    }
    void TearDown() override {
        // Leaves the directory before deleting it, then restores the owner's permissions, as
        // remove_all could not empty a directory a test had made read-only.
        fs::current_path(previous_);
        fs::permissions(directory_, fs::perms::owner_all);
        fs::remove_all(directory_);
    }
    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no particular order, so sorting makes the lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path directory_;
    fs::path previous_;
};

// Every pixel differs from its neighbours in each direction, so a flipped,
// shifted or sheared row cannot match. Bottom row first, as GL reads it.
inline std::vector<unsigned char> markedPicture(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<unsigned char>(x);
            pixel[1] = static_cast<unsigned char>(y);
            // Red and green repeat after 256 pixels, and blue tells those repeats apart. In row 0,
            // x = 0 gives blue 0, while x = 256 gives 16 + 1792 = 1808, stored as 16.
            pixel[2] = static_cast<unsigned char>((x >> 8) * 16 + (y >> 8) + 7 * (x + y));
        }
    return rgb;
}

// Swaps whole rows and keeps the pixels within them in order: with height 3, output row 0 comes
// from input row 2.
inline std::vector<unsigned char> topRowFirst(const std::vector<unsigned char>& bottomUp, int width,
                                              int height) {
    std::vector<unsigned char> flipped(bottomUp.size());
    size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int row = 0; row < height; ++row)
        std::copy_n(&bottomUp[(height - 1 - row) * rowBytes], rowBytes, &flipped[row * rowBytes]);
    return flipped;
}

// The first entry with the key wins. When there is none, *compression is left untouched.
inline std::string textOf(const PngPicture& picture, const std::string& key,
                          int* compression = nullptr) {
    for (const PngTextEntry& entry : picture.texts)
        if (entry.key == key) {
            if (compression) *compression = entry.compression;
            return entry.text;
        }
    return "<missing>";
}

// The two placeholders tell a file that failed to decode from one without a title.
inline std::string titleOf(const std::string& path) {
    PngPicture picture;
    if (!readPngPicture(path, picture)) return "<unreadable>";
    return textOf(picture, "Title");
}

#endif
