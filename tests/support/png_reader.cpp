/*
 * Reads PNG files in two independent ways: readPngChunks walks the raw chunk layout by hand, while
 * readPngPicture has libpng decode the pixels and text. Either can be used without the other.
 */
#include "support/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

std::vector<unsigned char> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

namespace {

unsigned long bigEndian32(const unsigned char* bytes) {
    return (static_cast<unsigned long>(bytes[0]) << 24) |
           (static_cast<unsigned long>(bytes[1]) << 16) |
           (static_cast<unsigned long>(bytes[2]) << 8) | bytes[3];
}

const unsigned char pngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

}  // namespace

std::vector<PngChunk> readPngChunks(const std::string& path) {
    std::vector<unsigned char> bytes = readFileBytes(path);
    std::vector<PngChunk> chunks;
    if (bytes.size() < 8 || !std::equal(pngSignature, pngSignature + 8, bytes.begin()))
        return chunks;
    size_t at = 8;
    // Besides its data, a chunk takes 12 bytes: 4 of length, 4 of type and 4 of CRC. A chunk with
    // 13 data bytes therefore moves `at` on by 25. The CRC is skipped, not checked.
    while (at + 12 <= bytes.size()) {
        unsigned long length = bigEndian32(&bytes[at]);
        // The loop condition keeps this subtraction from wrapping. A chunk that claims more data
        // than remains ends the walk, keeping the chunks before it.
        if (length > bytes.size() - at - 12) break;
        PngChunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        chunk.data.assign(bytes.begin() + at + 8, bytes.begin() + at + 8 + length);
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

namespace {

// Everything after setjmp that the error path needs is in `picture` or was
// set before the jump point.
bool decodeInto(FILE* file, PngPicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng errors in the calls below jump back here, so both structs are freed on that path too.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.bitDepth = png_get_bit_depth(png, info);
    picture.colorType = png_get_color_type(png, info);
    picture.interlace = png_get_interlace_type(png, info);
    // No conversions are requested from libpng, so the 3 bytes per pixel used below hold only for
    // 8-bit RGB. The header fields stay filled in after this refusal.
    if (picture.bitDepth != 8 || picture.colorType != PNG_COLOR_TYPE_RGB) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    picture.rgb.assign(rowBytes * picture.height, 0);
    for (int row = 0; row < picture.height; ++row)
        png_read_row(png, &picture.rgb[row * rowBytes], nullptr);
    // Reads on to the end of the file, so text chunks placed after the image data are also found.
    png_read_end(png, info);
    png_textp texts = nullptr;
    int count = png_get_text(png, info, &texts, nullptr);
    // Copies the strings while libpng still owns them; destroying the structs frees the originals.
    for (int i = 0; i < count; ++i)
        picture.texts.push_back({texts[i].key, texts[i].text, texts[i].compression});
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

// Pass a fresh picture: the pixels are replaced, but text entries are appended to those already
// there. The file is closed on failure too, since libpng's error jump ends inside decodeInto.
bool readPngPicture(const std::string& path, PngPicture& picture) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool decoded = decodeInto(file, picture);
    std::fclose(file);
    return decoded;
}
