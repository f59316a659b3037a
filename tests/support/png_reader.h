#ifndef GLIMMORA_TESTS_PNG_READER_H
#define GLIMMORA_TESTS_PNG_READER_H

#include <string>
#include <vector>

struct PngChunk {
    std::string type;
    std::vector<unsigned char> data;
};

// The chunks of a PNG file in file order, read with plain C++ (no library
// between the file and the test). Empty when the file is missing or does not
// start with the PNG signature.
std::vector<PngChunk> readPngChunks(const std::string& path);

struct PngTextEntry {
    std::string key;
    std::string text;
    int compression;  // PNG_TEXT_COMPRESSION_NONE or _zTXt, as libpng reports it
};

// A PNG decoded by libpng: RGB bytes, top row first, and its text entries
// with zTXt already inflated.
struct PngPicture {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    std::vector<unsigned char> rgb;
    std::vector<PngTextEntry> texts;
};

// False when libpng cannot read the file or it is not 8-bit RGB.
bool readPngPicture(const std::string& path, PngPicture& picture);

// The whole file, or nothing when it cannot be opened.
std::vector<unsigned char> readFileBytes(const std::string& path);

#endif
