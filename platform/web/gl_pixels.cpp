// Pixel transfer: the client pixel store and its attribute stack, pixels
// converted between formats, and glReadPixels.
#include <windows.h>

#include <GL/gl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/web/gl_context_state.h"
#include "platform/web/webgl_calls.h"

using namespace platform::gl;

namespace {

// Reads the framebuffer as RGBA, bottom row first.
std::vector<unsigned char> readRgba(GLint x, GLint y, GLsizei width, GLsizei height) {
    flushVertices();
    prepare();
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    // Read as RGBA bytes whatever the caller wants, a pair WebGL accepts for ordinary
    // framebuffers; glReadPixels picks the channels out afterwards.
    emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

}  // namespace

namespace platform::gl {

// Bytes from one row to the next of an image of rowPixels pixels.
size_t rowStride(int rowPixels, int bytesPerPixel, int alignment) {
    const size_t bytes = static_cast<size_t>(rowPixels) * bytesPerPixel;
    // Rounds up to a multiple of the alignment, which must be at least 1. Five RGB pixels take 15
    // bytes, and with alignment 4 the stride is 18 / 4 * 4 = 16.
    return (bytes + alignment - 1) / alignment * alignment;
}

int bytesPerPixel(GLenum format) {
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    // LUMINANCE and ALPHA come here, and so does any format not named above.
    default:
        return 1;
    }
}

// The pixels of an upload in the texture's own format, tightly packed:
// WebGL takes unsized formats only when the data has that very format.
std::vector<unsigned char> convertPixels(const unsigned char* source, int width, int height,
                                         GLenum from, GLenum to) {
    const int inBytes = bytesPerPixel(from), outBytes = bytesPerPixel(to);
    // A row length above zero replaces the width, so that a part of a wider image can be taken:
    // for RGBA with row length 10 the stride is 40 bytes, however narrow the part.
    const size_t stride =
        rowStride(active->pixels.unpackRowLength > 0 ? active->pixels.unpackRowLength : width,
                  inBytes, active->pixels.unpackAlignment);
    std::vector<unsigned char> out(static_cast<size_t>(width) * height * outBytes);
    for (int y = 0; y < height; ++y) {
        // The skips move the start of the part. With that stride of 40, three skipped rows and
        // four skipped RGBA pixels start at byte 3 * 40 + 4 * 4 = 136.
        const unsigned char* row = source + (y + active->pixels.unpackSkipRows) * stride +
                                   active->pixels.unpackSkipPixels * inBytes;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + x * inBytes;
            // Every pixel passes through RGBA, so each source format and each target format needs
            // only one case, not one for every pair.
            unsigned char rgba[4];
            switch (from) {
            case GL_RGBA:
            case GL_RGB:
                rgba[0] = p[0];
                rgba[1] = p[1];
                rgba[2] = p[2];
                rgba[3] = from == GL_RGBA ? p[3] : 255;
                break;
            case GL_LUMINANCE_ALPHA:
                rgba[0] = rgba[1] = rgba[2] = p[0];
                rgba[3] = p[1];
                break;
            case GL_ALPHA:
                // An ALPHA source has no colour, so it becomes black, with its byte as the alpha.
                rgba[0] = rgba[1] = rgba[2] = 0;
                rgba[3] = p[0];
                break;
            default:
                rgba[0] = rgba[1] = rgba[2] = p[0];
                rgba[3] = 255;
                break;
            }
            // The output has no padding between rows, whatever the unpack settings are.
            unsigned char* q = &out[(static_cast<size_t>(y) * width + x) * outBytes];
            switch (to) {
            case GL_RGBA:
            case GL_RGB:
                // Copies three or four bytes, so RGB simply loses the alpha.
                std::memcpy(q, rgba, outBytes);
                break;
            case GL_LUMINANCE_ALPHA:
                // Luminance is the red channel alone, not a weighted sum; a LUMINANCE source has
                // put its value in all three.
                q[0] = rgba[0];
                q[1] = rgba[3];
                break;
            case GL_ALPHA:
                q[0] = rgba[3];
                break;
            default:
                q[0] = rgba[0];
                break;
            }
        }
    }
    return out;
}

void applyPixelStore() {
    // Only the alignment is sent to WebGL; convertPixels applies the row length and the skips
    // itself, and glReadPixels the pack alignment.
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, active->pixels.unpackAlignment);
}

}  // namespace platform::gl

extern "C" {

// The mask is not looked at: the whole pixel store is saved each time.
void glPushClientAttrib(GLbitfield) { active->clientAttribStack.push_back(active->pixels); }

void glPopClientAttrib(void) {
    // A pop without a matching push changes nothing.
    if (active->clientAttribStack.empty()) return;
    active->pixels = active->clientAttribStack.back();
    active->clientAttribStack.pop_back();
    // The restored alignment has to reach WebGL too, which would otherwise keep the one set since
    // the push.
    applyPixelStore();
}

void glPixelStorei(GLenum name, GLint value) {
    switch (name) {
    case GL_UNPACK_ALIGNMENT:
        active->pixels.unpackAlignment = value;
        break;
    case GL_UNPACK_ROW_LENGTH:
        active->pixels.unpackRowLength = value;
        break;
    case GL_UNPACK_SKIP_ROWS:
        active->pixels.unpackSkipRows = value;
        break;
    case GL_UNPACK_SKIP_PIXELS:
        active->pixels.unpackSkipPixels = value;
        break;
    case GL_PACK_ALIGNMENT:
        active->pixels.packAlignment = value;
        break;
    default:
        break;  // bit order and byte swapping: the scene asks for the defaults
    }
}

// Read-backs.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum,
                  GLvoid* pixels) {
    // Returns before the waiting triangles are sent, and leaves the caller's memory untouched.
    if (width <= 0 || height <= 0) return;
    const std::vector<unsigned char> rgba = readRgba(x, y, width, height);
    // Formats other than RGBA and RGB are written as one byte per pixel, taken from the channel
    // chosen below.
    const int channels = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    // The caller's rows are padded to the pack alignment: five RGB pixels fill 15 bytes of a
    // 16-byte row, and the last byte is not written. The buffer must have room for this stride.
    const size_t stride = rowStride(width, channels, active->pixels.packAlignment);
    unsigned char* out = static_cast<unsigned char*>(pixels);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            // The rows read back are packed without padding, so the source index uses the width
            // while the target uses the stride.
            const unsigned char* p = &rgba[(static_cast<size_t>(row) * width + column) * 4];
            unsigned char* q = out + row * stride + column * channels;
            switch (format) {
            case GL_RGBA:
            case GL_RGB:
                std::memcpy(q, p, channels);
                break;
            case GL_GREEN:
                q[0] = p[1];
                break;
            case GL_BLUE:
                q[0] = p[2];
                break;
            case GL_ALPHA:
                q[0] = p[3];
                break;
            default:  // GL_RED, and GL_LUMINANCE as the red channel
                q[0] = p[0];
                break;
            }
        }
}

}  // extern "C"
