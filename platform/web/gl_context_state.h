// OpenGL 1.1 and the GLU calls the scene makes, over WebGL 2: matrices,
// immediate mode and client vertex arrays, two clip planes, the MODULATE
// texture environment over RGBA, LUMINANCE, LUMINANCE_ALPHA and ALPHA
// textures, display lists of bitmaps, raster positions, glDrawPixels,
// read-backs in the formats the scene asks for, and attribute stacks.
//
// Every vertex is transformed here, as it is given: to clip coordinates,
// with its distance from each enabled clip plane, and every polygon is cut
// by the planes here, as GL cuts it, so no fragment outside them is drawn.
// Matrices and clip planes therefore never end a draw call; the triangles
// pile up in one buffer that goes to WebGL in a single draw when a state
// that the fragments depend on changes (a texture, a blend function, a
// switch) or when pixels are read. A browser's cost is per draw call, so a
// whole wedge's tiles, copied round the centre, go as one.
//
// When the waiting triangles go: flushVertices() is the one call that sends
// them, and an entry point makes it before any WebGL call of its own
//  - before it changes a state the waiting triangles' fragments are drawn
//    with: texturing on or off, the bound texture, a texture's image,
//    parameters or existence, blending, the depth test, culling and, while
//    culling is on, the front face, the viewport, the scissor, the colour
//    mask, what glPopAttrib restores, and WebGL's texture binding where
//    glBitmap and glDrawPixels bind their own;
//  - before the framebuffer is cleared, read or copied from, and as a frame
//    ends (glFlush, glFinish, finishFixedFunctionFrame).
// A call that sets such a state to what it is already may leave the draw
// call going (glBindTexture, glBlendFunc, glTexParameter, glFrontFace and
// texturing's switch do). What is applied to each vertex as it is given
// (matrices, clip planes and their switches, the current colour and
// texture coordinate, the vertex arrays) never flushes, since every waiting
// vertex carries it already; nor does what only later calls read (the pixel
// store, the clear colour and depth, the raster position, the pixel zoom,
// the list base, the texture environment).
//
// The layer's files, one area of the GL each: this state; webgl_calls.h,
// the WebGL it draws with; gl_context_state.cpp, the contexts and the end of
// a frame; gl_batch.cpp, the shaders and the batch; gl_matrices.cpp;
// gl_clip.cpp, the vertex transform, clip planes and the polygons' clipping;
// gl_vertices.cpp, immediate mode and vertex arrays; gl_state.cpp, the
// switches and fragment settings and their attribute stack; gl_textures.cpp;
// gl_pixels.cpp, the pixel store and read-backs; gl_raster.cpp, raster
// positions, bitmaps and glDrawPixels; gl_lists.cpp, display lists;
// gl_queries.cpp, glGet*; and glu.cpp, GLU over these.
#ifndef GLIMMORA_PLATFORM_WEB_GL_CONTEXT_STATE_H
#define GLIMMORA_PLATFORM_WEB_GL_CONTEXT_STATE_H

#include <windows.h>

#include <GL/gl.h>

#include <map>
#include <string>
#include <vector>

#include "platform/web/web_internal.h"

namespace platform::gl {

struct Matrix {
    float m[16];  // column by column, as GL keeps them
};

inline constexpr Matrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

inline void transform(const Matrix& a, const float in[4], float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] =
            a.m[row] * in[0] + a.m[4 + row] * in[1] + a.m[8 + row] * in[2] + a.m[12 + row] * in[3];
}

// What the fragment shader does with the bound texture.
enum TextureMode {
    untextured = 0,
    modulate = 1,       // RGBA, RGB, LUMINANCE, LUMINANCE_ALPHA: colour times texel
    modulateAlpha = 2,  // ALPHA: the colour, its alpha times the texel's
    replacePixels = 3,  // glDrawPixels: the texel itself
    bitmapMask = 4,     // glBitmap: the raster colour where a bit is set
};
constexpr int textureModes = 5;

struct Vertex {
    float clip[4];
    float texCoord[2];
    float colour[4];
    float planeDistance[2];
};

// A copy of framebuffer pixels into part of a texture's level 0, read by the
// browser's GPU into a buffer of its own, in the order the commands come:
// taking it waits only for the drawing before it.
struct PendingRead {
    GLuint buffer;
    int xOffset, yOffset;  // where in the level
    int width, height;
};

struct TextureInfo {
    GLenum format = GL_RGBA;
    int width = 0;
    int height = 0;
    GLint minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLint magFilter = GL_LINEAR;
    GLint wrapS = GL_REPEAT;
    GLint wrapT = GL_REPEAT;
    // A LUMINANCE texture's level 0, for glGetTexImage, which WebGL does not
    // have: kept here, but for the copies from the framebuffer still on
    // their way, which are taken only when glGetTexImage asks.
    std::vector<unsigned char> luminance;
    std::vector<PendingRead> pendingReads;
};

// What glPushAttrib saves: every switch and setting of the fragments, the
// current colour, the list base, the raster position and the matrix mode.
struct ServerState {
    bool texture2d = false;
    bool blend = false;
    bool depthTest = false;
    bool cullFace = false;
    bool scissorTest = false;
    bool clipPlane[2] = {false, false};
    GLenum blendSource = GL_ONE;
    GLenum blendDestination = GL_ZERO;
    GLenum depthFunction = GL_LESS;
    GLenum cullMode = GL_BACK;
    GLenum frontFace = GL_CCW;
    float clearColour[4] = {0, 0, 0, 0};
    float clearDepth = 1;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissor[4] = {0, 0, 0, 0};
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    float colour[4] = {1, 1, 1, 1};
    float texCoord[2] = {0, 0};
    GLuint listBase = 0;
    GLint textureEnvironment = GL_MODULATE;
    double planes[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};  // in eye coordinates
    float rasterWindow[3] = {0, 0, 0};
    float rasterColour[4] = {1, 1, 1, 1};
    float zoomX = 1;
    float zoomY = 1;
    int matrixMode = 0;  // modelview, projection, texture
};

struct PixelStore {
    GLint unpackAlignment = 4;
    GLint unpackRowLength = 0;
    GLint unpackSkipRows = 0;
    GLint unpackSkipPixels = 0;
    GLint packAlignment = 4;
};

// One glyph of a display list: a glBitmap, its texture made at compile time.
struct BitmapCall {
    GLsizei width, height;
    GLfloat xOrigin, yOrigin, xMove, yMove;
    GLuint texture;
};

// What the scratch texture of glDrawPixels holds.
struct ScratchSize {
    int width = 0;
    int height = 0;
    GLenum format = 0;
};

struct VertexArray {
    bool enabled = false;
    GLint size = 4;
    GLsizei stride = 0;
    const GLfloat* pointer = nullptr;
};

}  // namespace platform::gl

// The whole of a context's OpenGL state.
struct platform::FixedFunction {
    bool ready = false;
    // A program for each way of texturing, and the one in use.
    GLuint programs[gl::textureModes] = {};
    GLuint program = 0;
    GLuint buffer = 0;
    gl::ServerState state;
    std::vector<gl::ServerState> attribStack;
    gl::PixelStore pixels;
    std::vector<gl::PixelStore> clientAttribStack;
    std::vector<gl::Matrix> stacks[3] = {{gl::identity}, {gl::identity}, {gl::identity}};
    GLuint boundTexture = 0;
    std::map<GLuint, gl::TextureInfo> textures;
    // The triangles waiting for their draw call, and the primitive being
    // given between glBegin and glEnd.
    std::vector<gl::Vertex> batch;
    std::vector<gl::Vertex> primitive;
    // Working room of the clipping.
    std::vector<gl::Vertex> clipped;
    std::vector<gl::Vertex> clipScratch;
    GLenum primitiveMode = 0;
    bool insideBegin = false;
    gl::VertexArray vertexArray, texCoordArray, colourArray;
    std::map<GLuint, std::vector<gl::BitmapCall>> lists;
    GLuint nextList = 1;
    GLuint compilingList = 0;
    std::vector<gl::BitmapCall> compiled;
    GLuint scratchTexture = 0;
    gl::ScratchSize scratchSize;
    // What the browser says draws for it, as GL_RENDERER.
    std::string renderer;
    int drawCalls = 0;
};

namespace platform::gl {

// The current context's state: what every OpenGL call works on
// (makeFixedFunctionCurrent).
extern FixedFunction* active;

inline Matrix& current() { return active->stacks[active->state.matrixMode].back(); }
inline const Matrix& modelview() { return active->stacks[0].back(); }
inline const Matrix& projection() { return active->stacks[1].back(); }
inline const Matrix& textureMatrix() { return active->stacks[2].back(); }

// gl_batch.cpp: the programs, vertex buffer and scratch texture, made once
// the context's WebGL is current.
void prepare();
// The batch drawn at once in the given mode, whatever is bound.
void drawBatch(TextureMode mode);
// The rule above: sends the waiting triangles, textured as the state says.
void flushVertices();

// gl_clip.cpp: a vertex in clip coordinates with its clip-plane distances,
// and one primitive's vertices cut into the batch's triangles.
Vertex makeVertex(const float object[4], const float texCoord[2], const float colour[4]);
void assemble(GLenum mode, const std::vector<Vertex>& v);

// gl_state.cpp: the whole of the server state sent to WebGL.
void applyWholeState();

// gl_pixels.cpp: the client pixel store, and pixels in the formats asked.
void applyPixelStore();
size_t rowStride(int rowPixels, int bytesPerPixel, int alignment);
int bytesPerPixel(GLenum format);
std::vector<unsigned char> convertPixels(const unsigned char* source, int width, int height,
                                         GLenum from, GLenum to);

// gl_raster.cpp: one glBitmap at the raster position, which it moves on.
void runBitmap(const BitmapCall& call);

}  // namespace platform::gl

#endif
