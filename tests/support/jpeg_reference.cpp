/*
 * Loads files as bytes and decodes JPEGs with libjpeg, giving tests a result to compare against. A
 * libjpeg fatal error jumps back into decodeReferenceJpeg, which then returns a default result
 * with ok false.
 */
#include "support/jpeg_reference.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

std::vector<unsigned char> wholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>());
}

std::unique_ptr<unsigned char[]> exactCopy(const std::vector<unsigned char>& bytes) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size()]);
    if (!bytes.empty()) {
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    }
    return copy;
}

namespace {

// The manager must stay the first member: libjpeg hands back a pointer to it, which escapeOnError
// casts to the whole struct.
struct QuietErrors {
    jpeg_error_mgr manager;
    jmp_buf escape;
};

// libjpeg requires error_exit not to return; its default handler would end the test process.
void escapeOnError(j_common_ptr common) {
    longjmp(reinterpret_cast<QuietErrors*>(common->err)->escape, 1);
}

// The loader under test already writes its messages; the reference keeps quiet.
void keepQuiet(j_common_ptr) {}

}  // namespace

ReferenceJpeg decodeReferenceJpeg(const std::vector<unsigned char>& bytes) {
    ReferenceJpeg result;
    jpeg_decompress_struct decoder;
    QuietErrors errors;
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = escapeOnError;
    errors.manager.output_message = keepQuiet;
    // Fatal errors from the calls below land here, and the partly filled result is dropped. Mere
    // warnings don't jump, so a damaged picture can still come back with ok true.
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_decompress(&decoder);
        return ReferenceJpeg();
    }
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&decoder, TRUE);
    result.precision = decoder.data_precision;
    result.progressive = decoder.progressive_mode != 0;
    result.arithmetic = decoder.arith_code != 0;
    result.restartInterval = decoder.restart_interval;
    jpeg_start_decompress(&decoder);
    result.width = static_cast<int>(decoder.output_width);
    result.height = static_cast<int>(decoder.output_height);
    result.components = decoder.output_components;
    // Rows are packed without padding: 5 pixels of 3 components take 15 bytes.
    const size_t rowLength = static_cast<size_t>(result.width) * result.components;
    result.pixels.resize(rowLength * result.height);
    // jpeg_read_scanlines advances output_scanline itself, which moves the row pointer and ends
    // the loop.
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = &result.pixels[decoder.output_scanline * rowLength];
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    result.ok = true;
    return result;
}
