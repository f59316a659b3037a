// Immediate mode (glBegin to glEnd) and client vertex arrays: the current
// colour and texture coordinate, and the vertices of each primitive.
#include <windows.h>

#include <GL/gl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/web/gl_context_state.h"

using namespace platform::gl;

namespace {

// The vertex is built at once from the current colour and texture coordinate, so these must be set
// before the glVertex call they are meant for; changing them afterwards affects only later
// vertices.
void addVertex(float x, float y, float z) {
    const float object[4] = {x, y, z, 1};
    active->primitive.push_back(makeVertex(object, active->state.texCoord, active->state.colour));
}

}  // namespace

extern "C" {

void glBegin(GLenum mode) {
    active->primitiveMode = mode;
    // The same vector serves glDrawArrays, so each user empties it before filling it.
    active->primitive.clear();
    active->insideBegin = true;
}

void glEnd(void) {
    active->insideBegin = false;
    // The vertices are only gathered until now; the mode given to glBegin decides how assemble
    // takes them.
    assemble(active->primitiveMode, active->primitive);
    // Clearing a vector keeps its memory, so the next primitive need not allocate again.
    active->primitive.clear();
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    // Three components imply an alpha of 1, which also replaces any alpha set earlier by
    // glColor4f.
    const float c[4] = {red, green, blue, 1};
    std::memcpy(active->state.colour, c, sizeof c);
}
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    const float c[4] = {red, green, blue, alpha};
    std::memcpy(active->state.colour, c, sizeof c);
}
void glColor4fv(const GLfloat* c) { glColor4f(c[0], c[1], c[2], c[3]); }
void glTexCoord2f(GLfloat s, GLfloat t) {
    active->state.texCoord[0] = s;
    active->state.texCoord[1] = t;
}
// Normals are dropped, so code that gives them runs on without effect.
void glNormal3f(GLfloat, GLfloat, GLfloat) {}
void glVertex2f(GLfloat x, GLfloat y) { addVertex(x, y, 0); }
void glVertex2i(GLint x, GLint y) { addVertex(static_cast<float>(x), static_cast<float>(y), 0); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { addVertex(x, y, z); }

void glEnableClientState(GLenum array) {
    // Other arrays, such as GL_NORMAL_ARRAY, match none of the tests and are ignored.
    if (array == GL_VERTEX_ARRAY) active->vertexArray.enabled = true;
    if (array == GL_TEXTURE_COORD_ARRAY) active->texCoordArray.enabled = true;
    if (array == GL_COLOR_ARRAY) active->colourArray.enabled = true;
}

void glDisableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY) active->vertexArray.enabled = false;
    if (array == GL_TEXTURE_COORD_ARRAY) active->texCoordArray.enabled = false;
    if (array == GL_COLOR_ARRAY) active->colourArray.enabled = false;
}

// Float arrays only, which is all the scene gives.
void glVertexPointer(GLint size, GLenum, GLsizei stride, const GLvoid* pointer) {
    // Only the pointer is stored. The floats are read in glDrawArrays, so the caller must keep the
    // memory alive until then, and changes made to it in between show up in the drawing.
    active->vertexArray.size = size;
    active->vertexArray.stride = stride;
    active->vertexArray.pointer = static_cast<const GLfloat*>(pointer);
}
void glTexCoordPointer(GLint size, GLenum, GLsizei stride, const GLvoid* pointer) {
    active->texCoordArray.size = size;
    active->texCoordArray.stride = stride;
    active->texCoordArray.pointer = static_cast<const GLfloat*>(pointer);
}
void glColorPointer(GLint size, GLenum, GLsizei stride, const GLvoid* pointer) {
    active->colourArray.size = size;
    active->colourArray.stride = stride;
    active->colourArray.pointer = static_cast<const GLfloat*>(pointer);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // Positions must come from an array, while colour and texture coordinate can fall back on the
    // current ones.
    if (!active->vertexArray.enabled || !active->vertexArray.pointer || count <= 0) return;
    auto element = [](const VertexArray& a, GLint i) {
        // The stride comes in bytes and is turned into floats: 20 bytes step 5 floats. A stride of
        // 0 means tightly packed, so with size 3 element 4 begins at float 12.
        const int stride = a.stride > 0 ? a.stride / static_cast<int>(sizeof(GLfloat)) : a.size;
        return a.pointer + static_cast<ptrdiff_t>(i) * stride;
    };
    std::vector<Vertex>& vertices = active->primitive;
    vertices.clear();
    for (GLint i = first; i < first + count; ++i) {
        const GLfloat* p = element(active->vertexArray, i);
        // Components the array lacks take GL's defaults, z = 0 and w = 1, so a size of 2 gives (x,
        // y, 0, 1).
        const float object[4] = {p[0], p[1], active->vertexArray.size > 2 ? p[2] : 0,
                                 active->vertexArray.size > 3 ? p[3] : 1};
        const GLfloat* t = active->texCoordArray.enabled && active->texCoordArray.pointer
                               ? element(active->texCoordArray, i)
                               : active->state.texCoord;
        float colour[4];
        if (active->colourArray.enabled && active->colourArray.pointer) {
            const GLfloat* c = element(active->colourArray, i);
            colour[0] = c[0];
            colour[1] = c[1];
            colour[2] = c[2];
            // A colour array of three components is opaque, as with glColor3f.
            colour[3] = active->colourArray.size > 3 ? c[3] : 1;
        } else {
            std::memcpy(colour, active->state.colour, sizeof colour);
        }
        vertices.push_back(makeVertex(object, t, colour));
    }
    // The vertices go through the same assembly as those between glBegin and glEnd, so both ways
    // of drawing share its handling of modes.
    assemble(mode, vertices);
    vertices.clear();
}

}  // extern "C"
