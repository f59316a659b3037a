#ifndef GLIMMORA_TESTS_JPEG_REFERENCE_H
#define GLIMMORA_TESTS_JPEG_REFERENCE_H

#include <memory>
#include <string>
#include <vector>

// The whole contents of a file; empty when it cannot be read.
std::vector<unsigned char> wholeFile(const std::string& path);

// A copy of `bytes` in a heap block of exactly their size, so that
// AddressSanitizer reports any read past the end.
std::unique_ptr<unsigned char[]> exactCopy(const std::vector<unsigned char>& bytes);

// A picture as libjpeg's own memory source decodes it, top row first, with the
// header facts the tests check.
struct ReferenceJpeg {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;
    bool progressive = false;
    bool arithmetic = false;
    unsigned restartInterval = 0;
    std::vector<unsigned char> pixels;
};

ReferenceJpeg decodeReferenceJpeg(const std::vector<unsigned char>& bytes);

#endif
