// Texture objects, their images and parameters, copies from the framebuffer
// and glGetTexImage, whose LUMINANCE levels are read back here.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/web/gl_context_state.h"
#include "platform/web/webgl_calls.h"

using namespace platform::gl;

namespace {

// Old callers give a component count from 1 to 4, which maps to a base format. The five unsized
// formats pass as they are, and anything else takes the format of the data: GL_RGBA8 with GL_RGB
// pixels becomes GL_RGB.
GLenum baseFormatOf(GLint internalFormat, GLenum format) {
    switch (internalFormat) {
    case 1:
        return GL_LUMINANCE;
    case 2:
        return GL_LUMINANCE_ALPHA;
    case 3:
        return GL_RGB;
    case 4:
        return GL_RGBA;
    default:
        return internalFormat == GL_RGBA || internalFormat == GL_RGB ||
                       internalFormat == GL_LUMINANCE || internalFormat == GL_ALPHA ||
                       internalFormat == GL_LUMINANCE_ALPHA
                   ? static_cast<GLenum>(internalFormat)
                   : format;
    }
}

// Starts reading framebuffer pixels for part of a texture's level 0; sent to
// the browser's GPU at once, so that taking them later waits for the drawing
// before the read alone, not for what is drawn after it.
void startRead(TextureInfo& info, int xOffset, int yOffset, GLint x, GLint y, int width,
               int height) {
    PendingRead read{0, xOffset, yOffset, width, height};
    emscripten_glGenBuffers(1, &read.buffer);
    emscripten_glBindBuffer(pixelPackBuffer, read.buffer);
    // Each pixel is read as four bytes, so a 256 by 256 read needs 262144 bytes.
    emscripten_glBufferData(pixelPackBuffer, static_cast<long>(width) * height * 4, nullptr,
                            streamRead);
    // With a pack buffer bound, the last argument is an offset into that buffer, so null means its
    // start and the call need not wait for the pixels.
    emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The buffer is unbound again, since any later read into client memory would otherwise be
    // taken as an offset into it.
    emscripten_glBindBuffer(pixelPackBuffer, 0);
    emscripten_glFlush();
    info.pendingReads.push_back(read);
}

// The red channel of the reads still on their way, into the level kept here,
// oldest first; or, with keep false, the reads dropped.
void finishReads(TextureInfo& info, bool keep) {
    // Where two reads overlap, the later one must win, which is why they are applied in the order
    // they were started.
    for (const PendingRead& read : info.pendingReads) {
        if (keep) {
            std::vector<unsigned char> rgba(static_cast<size_t>(read.width) * read.height * 4);
            emscripten_glBindBuffer(pixelPackBuffer, read.buffer);
            // This is where the wait happens, if the browser has not finished the read yet.
            emscripten_glGetBufferSubData(pixelPackBuffer, 0, static_cast<long>(rgba.size()),
                                          rgba.data());
            emscripten_glBindBuffer(pixelPackBuffer, 0);
            // Rows and columns past the level's edge are left out: a read 64 wide at an xOffset of
            // 224 fills only the last 32 columns of a level 256 wide.
            for (int row = 0; row < read.height && row + read.yOffset < info.height; ++row) {
                for (int column = 0; column < read.width && column + read.xOffset < info.width;
                     ++column) {
                    // In a level 256 wide, row 2 and column 4 of a read offset by (10, 3) go to 5
                    // * 256 + 14 = 1294. The factor 4 steps over whole RGBA pixels and lands on
                    // red.
                    info.luminance[static_cast<size_t>(row + read.yOffset) * info.width + column +
                                   read.xOffset] =
                        rgba[(static_cast<size_t>(row) * read.width + column) * 4];
                }
            }
        }
        // The buffer is freed whether its pixels were kept or not.
        emscripten_glDeleteBuffers(1, &read.buffer);
    }
    info.pendingReads.clear();
}

}  // namespace

extern "C" {

void glGenTextures(GLsizei count, GLuint* names) {
    prepare();
    emscripten_glGenTextures(count, names);
    // Each new name gets a fresh entry, which glTexParameteri later looks up to tell a changed
    // parameter from a repeated one.
    for (GLsizei i = 0; i < count; ++i) active->textures[names[i]] = TextureInfo();
}

void glDeleteTextures(GLsizei count, const GLuint* names) {
    // Vertices still waiting may be using one of these textures.
    flushVertices();
    for (GLsizei i = 0; i < count; ++i) {
        auto found = active->textures.find(names[i]);
        // Pending reads own browser buffers, and their names would be lost with the erased entry.
        if (found != active->textures.end()) finishReads(found->second, false);
        active->textures.erase(names[i]);
        // Deleting the bound texture puts GL's binding back to 0, and the record has to follow or
        // glBindTexture would wrongly skip a later bind.
        if (names[i] == active->boundTexture) active->boundTexture = 0;
    }
    emscripten_glDeleteTextures(count, names);
}

void glBindTexture(GLenum, GLuint texture) {
    // Binding the same texture again keeps the batch whole. The target is ignored; all textures
    // here are GL_TEXTURE_2D.
    if (texture == active->boundTexture) return;
    flushVertices();
    prepare();
    active->boundTexture = texture;
    emscripten_glBindTexture(GL_TEXTURE_2D, texture);
}

void glTexParameteri(GLenum, GLenum name, GLint value) {
    auto found = active->textures.find(active->boundTexture);
    if (found != active->textures.end()) {
        TextureInfo& info = found->second;
        GLint* field = name == GL_TEXTURE_MIN_FILTER   ? &info.minFilter
                       : name == GL_TEXTURE_MAG_FILTER ? &info.magFilter
                       : name == GL_TEXTURE_WRAP_S     ? &info.wrapS
                       : name == GL_TEXTURE_WRAP_T     ? &info.wrapT
                                                       : nullptr;
        // An unchanged value returns before the flush; a name not recorded here goes on to the
        // browser every time.
        if (field && *field == value) return;
        // The value is recorded as asked for, before the replacement below, so glGetTexParameteriv
        // still reports GL_LINEAR_MIPMAP_LINEAR.
        if (field) *field = value;
    }
    flushVertices();
    // Between two mipmap levels, the nearer one alone: half the texture
    // reads of every minified tile's fragment, where a browser's rasteriser
    // may run in software.
    if (value == GL_LINEAR_MIPMAP_LINEAR) value = GL_LINEAR_MIPMAP_NEAREST;
    emscripten_glTexParameteri(GL_TEXTURE_2D, name, value);
}

void glTexParameterf(GLenum target, GLenum name, GLfloat value) {
    glTexParameteri(target, name, static_cast<GLint>(value));
}

void glGetTexParameteriv(GLenum, GLenum name, GLint* value) {
    // The lookup makes a default entry when the bound name has none, so there is always something
    // to read.
    const TextureInfo& info = active->textures[active->boundTexture];
    value[0] = name == GL_TEXTURE_MIN_FILTER   ? info.minFilter
               : name == GL_TEXTURE_MAG_FILTER ? info.magFilter
               : name == GL_TEXTURE_WRAP_S     ? info.wrapS
                                               : info.wrapT;
}

void glGetTexLevelParameteriv(GLenum, GLint level, GLenum name, GLint* value) {
    const TextureInfo& info = active->textures[active->boundTexture];
    const int size = name == GL_TEXTURE_WIDTH ? info.width : info.height;
    // Each level halves the size down to 1: a width of 256 gives 32 at level 3, and at level 9 the
    // shift gives 0, which is raised to 1. A texture with no image reports 0 instead.
    value[0] = std::max(1, size >> level);
    if (size == 0) value[0] = 0;
}

void glTexEnvi(GLenum, GLenum, GLint mode) {
    // MODULATE is the one environment the scene uses.
    active->state.textureEnvironment = mode;
}
void glTexEnvf(GLenum target, GLenum name, GLfloat mode) {
    glTexEnvi(target, name, static_cast<GLint>(mode));
}

void glTexImage2D(GLenum, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    // The waiting vertices may use the image about to be replaced.
    flushVertices();
    prepare();
    const GLenum base = baseFormatOf(internalFormat, format);
    TextureInfo& info = active->textures[active->boundTexture];
    if (level == 0) {
        info.format = base;
        info.width = width;
        info.height = height;
    }
    std::vector<unsigned char> converted;
    if (pixels) {
        converted =
            convertPixels(static_cast<const unsigned char*>(pixels), width, height, format, base);
    } else {
        // Without pixels the level is filled with zeros, so the browser's image and the copy kept
        // for glGetTexImage start out equal.
        converted.assign(static_cast<size_t>(width) * height * bytesPerPixel(base), 0);
    }
    // An empty luminance vector is the sign that no copy is kept, so a level 0 of another format
    // has to clear it.
    if (level == 0 && base == GL_LUMINANCE)
        info.luminance = converted;
    else if (level == 0)
        info.luminance.clear();
    // Reads still pending belong to the old image; left in place, they would later be written over
    // the new one.
    if (level == 0) finishReads(info, false);
    // Converted rows are tight: 5 RGB pixels take 15 bytes, which an alignment of 4 would read as
    // 16.
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    emscripten_glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(base), width, height, border,
                            base, type, converted.data());
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, active->pixels.unpackAlignment);
}

// The framebuffer's red channel is a LUMINANCE copy's level, as in GL; it is
// kept for glGetTexImage, read when that asks for it.
void glCopyTexImage2D(GLenum, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border) {
    flushVertices();
    prepare();
    const GLenum base = baseFormatOf(static_cast<GLint>(internalFormat), GL_RGBA);
    TextureInfo& info = active->textures[active->boundTexture];
    if (level == 0) {
        info.format = base;
        info.width = width;
        info.height = height;
        // The old reads have to be dropped before startRead adds the new one, or that would be
        // dropped too.
        finishReads(info, false);
        info.luminance.clear();
        if (base == GL_LUMINANCE) {
            // The zeros give finishReads a level of the right size to write into, and a vector
            // that is not empty tells glCopyTexSubImage2D and glGetTexImage that a copy is kept.
            info.luminance.assign(static_cast<size_t>(width) * height, 0);
            startRead(info, 0, 0, x, y, width, height);
        }
    }
    emscripten_glCopyTexImage2D(GL_TEXTURE_2D, level, base, x, y, width, height, border);
}

void glCopyTexSubImage2D(GLenum, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
    flushVertices();
    prepare();
    TextureInfo& info = active->textures[active->boundTexture];
    // Only a level that has a kept copy needs the extra read; the copy into the texture itself
    // happens in any case.
    if (level == 0 && info.format == GL_LUMINANCE && !info.luminance.empty())
        startRead(info, xOffset, yOffset, x, y, width, height);
    emscripten_glCopyTexSubImage2D(GL_TEXTURE_2D, level, xOffset, yOffset, x, y, width, height);
}

void glGetTexImage(GLenum, GLint level, GLenum format, GLenum, GLvoid* pixels) {
    TextureInfo& info = active->textures[active->boundTexture];
    // Any other level or format leaves the caller's memory untouched.
    if (level != 0 || format != GL_LUMINANCE) return;
    flushVertices();
    // The pending reads are merged here and their list emptied, so a second call with no copy in
    // between has nothing to wait for.
    finishReads(info, true);
    if (info.luminance.empty()) return;
    const size_t stride = rowStride(info.width, 1, active->pixels.packAlignment);
    // Only the row's own bytes are written; padding that the pack alignment adds between rows
    // stays as the caller had it.
    for (int row = 0; row < info.height; ++row)
        std::memcpy(static_cast<unsigned char*>(pixels) + row * stride,
                    &info.luminance[static_cast<size_t>(row) * info.width], info.width);
}

}  // extern "C"
