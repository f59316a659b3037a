// Queries: glGetString, glGetError and the glGet calls of the state the
// scene reads back.
#include <windows.h>

#include <GL/gl.h>

#include <cstring>

#include "platform/web/gl_context_state.h"
#include "platform/web/webgl_calls.h"

using namespace platform::gl;

namespace {

// Any name other than the projection and texture matrices gives the modelview matrix, so callers
// must sift the names first, as glGetFloatv does with its three case labels. The size copied comes
// from the matrix member, because out is only a pointer here and sizeof out would give the size of
// that.
void getMatrix(GLenum name, float out[16]) {
    const Matrix* m = name == GL_PROJECTION_MATRIX ? &projection()
                      : name == GL_TEXTURE_MATRIX  ? &textureMatrix()
                                                   : &modelview();
    std::memcpy(out, m->m, sizeof m->m);
}

}  // namespace

extern "C" {

// Nothing is asked of the browser, so a caller's loop that drains errors until GL_NO_ERROR ends on
// its first turn.
GLenum glGetError(void) { return GL_NO_ERROR; }

const GLubyte* glGetString(GLenum name) {
    switch (name) {
    case GL_VENDOR:
        return reinterpret_cast<const GLubyte*>("Glimmora");
    case GL_RENDERER:
        prepare();
        // The pointer leads into the context's own string, so it holds only while that string is
        // left unchanged.
        return reinterpret_cast<const GLubyte*>(active->renderer.c_str());
    case GL_VERSION:
        return reinterpret_cast<const GLubyte*>("1.1 WebGL 2");
    case GL_EXTENSIONS:
        return reinterpret_cast<const GLubyte*>("GL_ARB_multitexture GL_EXT_compiled_vertex_array");
    default:
        return nullptr;
    }
}

void glGetFloatv(GLenum name, GLfloat* values) {
    switch (name) {
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX:
        getMatrix(name, values);
        break;
    case GL_COLOR_CLEAR_VALUE:
        std::memcpy(values, active->state.clearColour, sizeof active->state.clearColour);
        break;
    case GL_CURRENT_COLOR:
        std::memcpy(values, active->state.colour, sizeof active->state.colour);
        break;
    default:
        // An unknown name writes a single zero, so the caller still finds a defined first value.
        values[0] = 0;
        break;
    }
}

void glGetDoublev(GLenum name, GLdouble* values) {
    // Sixteen floats hold the largest answer glGetFloatv writes, a matrix. The count then says how
    // many are widened: 16 for a matrix, 4 for a colour, and 1 for any other name, which is the
    // zero of glGetFloatv's default case.
    float m[16] = {};
    const int count =
        name == GL_MODELVIEW_MATRIX || name == GL_PROJECTION_MATRIX || name == GL_TEXTURE_MATRIX
            ? 16
        : name == GL_COLOR_CLEAR_VALUE || name == GL_CURRENT_COLOR ? 4
                                                                   : 1;
    glGetFloatv(name, m);
    for (int i = 0; i < count; ++i) values[i] = m[i];
}

void glGetIntegerv(GLenum name, GLint* values) {
    switch (name) {
    case GL_TEXTURE_BINDING_2D:
        // This and the cases below it, down to the default, are answered from the context's own
        // record, with no call to the browser.
        values[0] = static_cast<GLint>(active->boundTexture);
        break;
    case GL_PACK_ALIGNMENT:
        values[0] = active->pixels.packAlignment;
        break;
    case GL_UNPACK_ALIGNMENT:
        values[0] = active->pixels.unpackAlignment;
        break;
    case GL_UNPACK_ROW_LENGTH:
        values[0] = active->pixels.unpackRowLength;
        break;
    case GL_UNPACK_SKIP_ROWS:
        values[0] = active->pixels.unpackSkipRows;
        break;
    case GL_UNPACK_SKIP_PIXELS:
        values[0] = active->pixels.unpackSkipPixels;
        break;
    case GL_VIEWPORT:
        std::memcpy(values, active->state.viewport, sizeof active->state.viewport);
        break;
    case GL_RENDER_MODE:
        values[0] = GL_RENDER;
        break;
    case GL_MATRIX_MODE:
        // The mode is kept as an index and turned back into GL's name here: 0 is modelview, 1 is
        // projection, and any other value reads as texture.
        values[0] = active->state.matrixMode == 0   ? GL_MODELVIEW
                    : active->state.matrixMode == 1 ? GL_PROJECTION
                                                    : GL_TEXTURE;
        break;
    case GL_LIST_BASE:
        values[0] = static_cast<GLint>(active->state.listBase);
        break;
    default:
        prepare();
        emscripten_glGetIntegerv(name, values);
        break;
    }
}

}  // extern "C"
