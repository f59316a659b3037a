// The raster position and what is drawn at it in window pixels: glBitmap,
// and glDrawPixels with its zoom.
#include <windows.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/web/gl_context_state.h"
#include "platform/web/webgl_calls.h"

using namespace platform::gl;

namespace {

// Window coordinates of an object position, as the raster position takes it.
void windowOf(const float object[4], float window[3]) {
    // The position goes from object to eye to clip space, is divided by w and then scaled to the
    // viewport. With a viewport of {0, 0, 640, 480}, a clip position of (0, 0, 0, 1) lands at x =
    // (0 + 1) * 0.5 * 640 = 320, y = 240 and depth 0.5.
    float eye[4], clip[4];
    transform(modelview(), object, eye);
    transform(projection(), eye, clip);
    const GLint* v = active->state.viewport;
    // A w of zero is replaced by 1 so that the divisions below stay finite.
    const float w = clip[3] != 0 ? clip[3] : 1;
    window[0] = v[0] + (clip[0] / w + 1) * 0.5f * v[2];
    window[1] = v[1] + (clip[1] / w + 1) * 0.5f * v[3];
    window[2] = (clip[2] / w + 1) * 0.5f;
}

// A rectangle in window pixels, drawn with the given texture and mode and
// neither matrices nor clip planes, as glBitmap and glDrawPixels draw.
void drawWindowRectangle(float x0, float y0, float x1, float y1, float z, GLuint texture,
                         TextureMode mode, const float colour[4]) {
    // The waiting vertices must go out before the batch is overwritten below; they also come
    // earlier in drawing order than this rectangle.
    flushVertices();
    const GLint* v = active->state.viewport;
    // The corners are divided by the viewport's width and height, so an empty viewport has to stop
    // here.
    if (v[2] <= 0 || v[3] <= 0) return;
    auto corner = [&](float x, float y, float s, float t) {
        Vertex c;
        // This is the inverse of the scaling in windowOf: in a viewport 640 wide starting at 0, x
        // = 320 gives 320 / 640 * 2 - 1 = 0. With w set to 1 the later perspective divide changes
        // nothing.
        c.clip[0] = (x - v[0]) / v[2] * 2 - 1;
        c.clip[1] = (y - v[1]) / v[3] * 2 - 1;
        c.clip[2] = z * 2 - 1;
        c.clip[3] = 1;
        c.texCoord[0] = s;
        c.texCoord[1] = t;
        std::memcpy(c.colour, colour, sizeof c.colour);
        // Positive distances put every corner on the kept side of both clip planes.
        c.planeDistance[0] = c.planeDistance[1] = 1;
        return c;
    };
    const Vertex a = corner(x0, y0, 0, 0), b = corner(x1, y0, 1, 0), c = corner(x1, y1, 1, 1),
                 d = corner(x0, y1, 0, 1);
    // Two triangles share the diagonal from a to c and together cover the rectangle.
    active->batch = {a, b, c, a, c, d};
    // The texture is bound behind the back of boundTexture and the recorded one is bound again
    // after the draw. glBindTexture skips a name equal to boundTexture, so the record and the
    // browser's binding have to agree again on leaving.
    emscripten_glBindTexture(GL_TEXTURE_2D, texture);
    drawBatch(mode);
    emscripten_glBindTexture(GL_TEXTURE_2D, active->boundTexture);
}

// An image into the bound scratch texture as its level 0 in the format
// base: taken as it lies, rows and skips as the pixel store says, where it
// has that format already, else converted first; into the storage the
// texture has where its size and format are the same.
void uploadScratch(const unsigned char* pixels, int width, int height, GLenum format, GLenum base,
                   GLenum type) {
    std::vector<unsigned char> converted;
    const PixelStore& store = active->pixels;
    const bool asItLies = format == base;
    if (!asItLies) converted = convertPixels(pixels, width, height, format, base);
    // Converted rows lie tightly packed, so they need alignment 1 and no row length or skips; the
    // caller's settings apply only to the caller's own memory.
    const GLint settings[4][2] = {{GL_UNPACK_ALIGNMENT, asItLies ? store.unpackAlignment : 1},
                                  {GL_UNPACK_ROW_LENGTH, asItLies ? store.unpackRowLength : 0},
                                  {GL_UNPACK_SKIP_PIXELS, asItLies ? store.unpackSkipPixels : 0},
                                  {GL_UNPACK_SKIP_ROWS, asItLies ? store.unpackSkipRows : 0}};
    for (const auto& setting : settings) emscripten_glPixelStorei(setting[0], setting[1]);
    const void* data = asItLies ? static_cast<const void*>(pixels) : converted.data();
    ScratchSize& size = active->scratchSize;
    // scratchSize remembers what the scratch texture was last allocated with, so repeated images
    // of one size and format refill the storage instead of allocating it anew.
    if (size.width == width && size.height == height && size.format == base) {
        emscripten_glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, base, type, data);
    } else {
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(base), width, height, 0, base,
                                type, data);
        size = ScratchSize{width, height, base};
    }
    // Row length and both skips go back to 0 in the browser, since glTexImage2D and glBitmap
    // upload tight rows and set only the alignment themselves. The loop starts at 1 because entry
    // 0 is the alignment, which returns to the caller's value below.
    for (int i = 1; i < 4; ++i) emscripten_glPixelStorei(settings[i][0], 0);
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, store.unpackAlignment);
}

}  // namespace

namespace platform::gl {

void runBitmap(const BitmapCall& call) {
    // This points into the state itself, so the moves at the end carry over to the next bitmap.
    float* r = active->state.rasterWindow;
    if (call.width > 0 && call.height > 0) {
        // The lower left corner is snapped down to a whole pixel so that each texel falls on one
        // pixel: a raster x of 10.5 with an origin of 2 gives floor(8.5) = 8. The raster position
        // keeps its fraction.
        const float x0 = std::floor(r[0] - call.xOrigin), y0 = std::floor(r[1] - call.yOrigin);
        drawWindowRectangle(x0, y0, x0 + call.width, y0 + call.height, r[2], call.texture,
                            bitmapMask, active->state.rasterColour);
    }
    // The move is made for an empty bitmap too, so a call of size 0 serves to shift the raster
    // position alone.
    r[0] += call.xMove;
    r[1] += call.yMove;
}

}  // namespace platform::gl

extern "C" {

void glPixelZoom(GLfloat x, GLfloat y) {
    active->state.zoomX = x;
    active->state.zoomY = y;
}

void glRasterPos2f(GLfloat x, GLfloat y) {
    const float object[4] = {x, y, 0, 1};
    // The position is transformed now, with the matrices and viewport of this moment; changing
    // them later does not move it. The colour is captured in the same way, so a glColor4f after
    // this call leaves bitmaps in the earlier colour.
    windowOf(object, active->state.rasterWindow);
    std::memcpy(active->state.rasterColour, active->state.colour, sizeof active->state.colour);
}
void glRasterPos2i(GLint x, GLint y) {
    glRasterPos2f(static_cast<GLfloat>(x), static_cast<GLfloat>(y));
}

void glBitmap(GLsizei width, GLsizei height, GLfloat xOrigin, GLfloat yOrigin, GLfloat xMove,
              GLfloat yMove, const GLubyte* bitmap) {
    // The texture stays 0 for an empty or null bitmap, which still goes through the steps below
    // for the sake of its move.
    BitmapCall call{width, height, xOrigin, yOrigin, xMove, yMove, 0};
    if (width > 0 && height > 0 && bitmap) {
        // One byte of alpha for each bit, rows bottom first as given.
        const size_t stride = rowStride((width + 7) / 8, 1, active->pixels.unpackAlignment);
        std::vector<unsigned char> alpha(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                alpha[static_cast<size_t>(row) * width + column] =
                    (bitmap[row * stride + column / 8] >> (7 - column % 8)) & 1 ? 255 : 0;
        // Vertices still waiting have to be drawn before the texture binding is changed.
        flushVertices();
        prepare();
        emscripten_glGenTextures(1, &call.texture);
        emscripten_glBindTexture(GL_TEXTURE_2D, call.texture);
        // The alpha rows have no padding; with an alignment of 4, a width of 10 would be read as
        // 12 bytes a row.
        emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA,
                                GL_UNSIGNED_BYTE, alpha.data());
        emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, active->pixels.unpackAlignment);
        emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        emscripten_glBindTexture(GL_TEXTURE_2D, active->boundTexture);
    }
    if (active->compilingList) {
        // The recorded call takes the texture with it, so the name must not be deleted here.
        // Neither the drawing nor the raster move happens while the list is being compiled.
        active->compiled.push_back(call);
        return;
    }
    runBitmap(call);
    // Outside a list the texture serves this one draw, which runBitmap has already issued.
    if (call.texture) emscripten_glDeleteTextures(1, &call.texture);
}

void glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return;
    // The flush has to come before the scratch texture is bound, or the waiting vertices would be
    // drawn with that texture by the flush in drawWindowRectangle.
    flushVertices();
    // Every format but RGB and RGBA is brought to luminance.
    const GLenum base = format == GL_RGB || format == GL_RGBA ? format : GL_LUMINANCE;
    emscripten_glBindTexture(GL_TEXTURE_2D, active->scratchTexture);
    uploadScratch(static_cast<const unsigned char*>(pixels), width, height, format, base, type);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const float* r = active->state.rasterWindow;
    // The zoom stretches the rectangle, not the image: 100 pixels at a zoom of 2 span 200 window
    // pixels, with nearest filtering repeating the texels.
    drawWindowRectangle(r[0], r[1], r[0] + width * active->state.zoomX,
                        r[1] + height * active->state.zoomY, r[2], active->scratchTexture,
                        replacePixels, active->state.rasterColour);
}

}  // extern "C"
