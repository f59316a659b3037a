#ifndef GLIMMORA_ASSETS_MASK_IMAGE_H
#define GLIMMORA_ASSETS_MASK_IMAGE_H

#include <windows.h>

#include <cstddef>

// A decoded picture and the texture made of it. After a successful load only
// bitsPerPixel, width, height and textureName are meaningful.
struct MaskImage {
    unsigned char* pixels;
    int bitsPerPixel;
    int width;
    int height;
    unsigned int textureName;
};

// The widest and tallest picture the loader accepts: eight times the masks,
// and within every GL's texture size limit once mipmapped. A damaged header
// may claim up to 65500 x 65500 pixels (4 GB and more); such a picture is
// refused before anything of its size is allocated.
const unsigned int largestMaskSide = 4096;

// The module whose RCDATA resources hold the masks; set by WinMain.
extern HINSTANCE programInstance;

// Decodes the RCDATA resource `name` into `image` and makes its mipmapped
// texture. Needs a current GL context. False on any failure.
bool loadMaskImage(MaskImage& image, const char* name);

// The decode path behind loadMaskImage, for bytes already in memory: fills
// pixels (height rows and one zeroed row after them), bitsPerPixel, width
// and height. False (pixels null) on any error or a picture wider or taller
// than largestMaskSide; never reads outside [data, data + size).
bool decodeMaskImage(MaskImage& image, const unsigned char* data, size_t size);

// Makes the texture of a decoded image, releases its pixels, returns true.
bool uploadMaskTexture(MaskImage& image);

#endif
