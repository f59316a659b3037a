/*
 * Compresses a gray picture in memory, one row per call, and returns the bytes as a vector; the
 * library's settings must be complete before compression starts.
 */
#include "tools/jpeg_encoding.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<unsigned char> encodeMaskJpeg(const GrayImage& image, int quality) {
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    encoder.err = jpeg_std_error(&errors);  // the default exit ends the tool
    jpeg_create_compress(&encoder);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = image.width;
    encoder.image_height = image.height;
    encoder.input_components = 1;
    encoder.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, quality, TRUE);
    // Set after jpeg_set_defaults, which would reset it to 0. One MCU is an 8 x 8 block here, so
    // 64 span 512 pixels.
    encoder.restart_interval = 64;

    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            &image.pixels[static_cast<size_t>(encoder.next_scanline) * image.width]);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&encoder);
    // jpeg_mem_dest allocated this with malloc, and destroying the encoder does not release it.
    std::free(buffer);
    return bytes;
}
