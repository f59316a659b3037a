// Arbitrary bytes through the decoder the embedded masks go through, and
// what decodes into a mipmapped texture of a headless GL context, as the
// loader would make it. Any crash, leak, read outside the bytes, GL error or
// picture beyond the accepted size ends the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "assets/mask_image.h"
#include "render/opengl.h"
#include "support/headless_gl.h"

namespace {

HeadlessGl* glContext = nullptr;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "mask fuzzer: %s\n", what);
    std::abort();
}

bool sizeIsAccepted(const MaskImage& image) {
    return image.width > 0 && image.height > 0 &&
           static_cast<unsigned int>(image.width) <= largestMaskSide &&
           static_cast<unsigned int>(image.height) <= largestMaskSide &&
           (image.bitsPerPixel == 8 || image.bitsPerPixel == 24);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static HeadlessGl gl(8, 8);
    if (gl.ok())
        glContext = &gl;
    else
        std::fprintf(stderr, "mask fuzzer: no GL context, decoding only\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MaskImage image{};
    if (!decodeMaskImage(image, data, size)) {
        if (image.pixels != nullptr) fault("a failed decode kept its pixels");
        return 0;
    }
    if (!sizeIsAccepted(image)) fault("a decoded picture outside the accepted sizes");
    if (!glContext) {
        std::free(image.pixels);
        return 0;
    }
    uploadMaskTexture(image);
    if (image.pixels != nullptr || image.textureName == 0)
        fault("the upload kept its pixels or made no texture");
    if (glGetError() != GL_NO_ERROR) fault("the upload raised a GL error");
    glDeleteTextures(1, &image.textureName);
    return 0;
}
