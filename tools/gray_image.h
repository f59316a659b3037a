/*
 * Holds a picture in one zero-filled buffer, so untouched pixels are black; at() expects x and y
 * inside it, and (3, 2) at width 512 is byte 1027.
 */
#ifndef GLIMMORA_TOOLS_GRAY_IMAGE_H
#define GLIMMORA_TOOLS_GRAY_IMAGE_H

#include <cstddef>
#include <vector>

// An 8-bit single-channel picture, top row first, rows tightly packed.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    GrayImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    unsigned char& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    unsigned char at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

#endif
