#ifndef GLIMMORA_TOOLS_JPEG_ENCODING_H
#define GLIMMORA_TOOLS_JPEG_ENCODING_H

#include <vector>

#include "tools/gray_image.h"

// A baseline grayscale JPEG with a restart marker after every 64 MCUs, the
// way the program's masks are stored.
std::vector<unsigned char> encodeMaskJpeg(const GrayImage& image, int quality);

#endif
