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
#include <windows.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <emscripten/html5.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/web/web_internal.h"

// The WebGL 2 entry points this layer draws with. Its own definitions of the
// OpenGL 1.1 names take those names, so WebGL is reached through these.
extern "C" {
void emscripten_glActiveTexture(GLenum texture);
void emscripten_glAttachShader(GLuint program, GLuint shader);
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const char* name);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glBindTexture(GLenum target, GLuint texture);
void emscripten_glBindVertexArray(GLuint array);
void emscripten_glBlendFunc(GLenum source, GLenum destination);
void emscripten_glBufferData(GLenum target, long size, const void* data, GLenum usage);
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void emscripten_glClearDepthf(GLfloat depth);
void emscripten_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glCopyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x,
                                 GLint y, GLsizei width, GLsizei height, GLint border);
void emscripten_glCopyTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset,
                                    GLint x, GLint y, GLsizei width, GLsizei height);
GLuint emscripten_glCreateProgram(void);
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glCullFace(GLenum mode);
void emscripten_glDeleteBuffers(GLsizei count, const GLuint* buffers);
void emscripten_glDeleteTextures(GLsizei count, const GLuint* textures);
void emscripten_glDepthFunc(GLenum function);
void emscripten_glDisable(GLenum capability);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void emscripten_glEnable(GLenum capability);
void emscripten_glEnableVertexAttribArray(GLuint index);
void emscripten_glFlush(void);
void emscripten_glFrontFace(GLenum mode);
void emscripten_glGenBuffers(GLsizei count, GLuint* buffers);
void emscripten_glGenTextures(GLsizei count, GLuint* textures);
void emscripten_glGenVertexArrays(GLsizei count, GLuint* arrays);
void emscripten_glGenerateMipmap(GLenum target);
// WebGL 2 has this call although OpenGL ES 3 does not. It copies a buffer's bytes back to the
// program, and finishReads uses it to take the pixels that startRead asked for.
void emscripten_glGetBufferSubData(GLenum target, long offset, long size, void* data);
GLenum emscripten_glGetError(void);
void emscripten_glGetIntegerv(GLenum name, GLint* values);
GLint emscripten_glGetUniformLocation(GLuint program, const char* name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glPixelStorei(GLenum name, GLint value);
void emscripten_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, void* pixels);
void emscripten_glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const char* const* sources,
                               const GLint* lengths);
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                             GLsizei height, GLint border, GLenum format, GLenum type,
                             const void* pixels);
void emscripten_glTexParameteri(GLenum target, GLenum name, GLint value);
void emscripten_glTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset,
                                GLsizei width, GLsizei height, GLenum format, GLenum type,
                                const void* pixels);
void emscripten_glUniform1i(GLint location, GLint value);
void emscripten_glUseProgram(GLuint program);
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                      GLsizei stride, const void* pointer);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
}

namespace {

// WebGL 2 names that OpenGL 1.1's header does not have.
const GLenum arrayBuffer = 0x8892;
// The vertex buffer is filled anew for each draw call and drawn from once, which is what this
// usage hint tells the browser.
const GLenum streamDraw = 0x88E0;
const GLenum vertexShader = 0x8B31;
const GLenum fragmentShader = 0x8B30;
const GLenum texture0 = 0x84C0;
// While a buffer is bound to this target, emscripten_glReadPixels writes into that buffer and
// takes its pointer argument as an offset. startRead binds one just for its own read and unbinds
// it again, so that readRgba goes on writing to plain memory.
const GLenum pixelPackBuffer = 0x88EB;
const GLenum streamRead = 0x88E1;

// The element at a given row and column is m[column * 4 + row], so a translation lies in m[12],
// m[13] and m[14]. The gl calls that load or return a matrix can copy the sixteen values straight
// across because of this order.
struct Matrix {
    float m[16];  // column by column, as GL keeps them
};

const Matrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Gives a times b, so a vertex put through the result meets b first and a second. The product is
// built in a separate matrix and returned by value, which lets applyMatrix assign it back to the
// very matrix it passed as a.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            r.m[column * 4 + row] = sum;
        }
    return r;
}

// The output must not be the same array as the input: out[0] is written while in[0] is still
// needed for the later rows. Callers keep separate object, eye and clip arrays for this reason.
void transform(const Matrix& a, const float in[4], float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] =
            a.m[row] * in[0] + a.m[4 + row] * in[1] + a.m[8 + row] * in[2] + a.m[12 + row] * in[3];
}

// Compares bytes, not values, so a matrix holding -0 counts as different from identity. In
// makeVertex that only means taking the longer way to the same texture coordinates.
bool isIdentity(const Matrix& a) { return std::memcmp(a.m, identity.m, sizeof a.m) == 0; }

// The inverse by cofactors, in double; a singular matrix gives identity.
Matrix inverse(const Matrix& a) {
    // Worked in double to lose less in the differences of products. As an example, a translation
    // by 5 along x has m[12] = 5, which gives inv[12] = -5 and a determinant of 1, so the result
    // moves by -5.
    double m[16], inv[16];
    for (int i = 0; i < 16; ++i) m[i] = a.m[i];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row of the matrix times the first column of the cofactors gives the determinant,
    // so the sixteen values above must be complete and still undivided here.
    double determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero counts as singular. A nearly singular matrix is still divided and can
    // give very large elements.
    if (determinant == 0) return identity;
    Matrix r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / determinant);
    return r;
}

// What the fragment shader does with the bound texture.
enum TextureMode {
    // These numbers do two jobs: they index FixedFunction::programs, and prepare writes them into
    // the shader text as `mode`, which the fragment shader compares with 0 to 3 and takes anything
    // else as the bitmap case. Changing a value here means changing the shader's tests as well.
    untextured = 0,
    modulate = 1,       // RGBA, RGB, LUMINANCE, LUMINANCE_ALPHA: colour times texel
    modulateAlpha = 2,  // ALPHA: the colour, its alpha times the texel's
    replacePixels = 3,  // glDrawPixels: the texel itself
    bitmapMask = 4,     // glBitmap: the raster colour where a bit is set
};
// Must equal the number of modes above, since it sizes the program table and ends the loop in
// prepare that fills it.
const int textureModes = 5;

// Twelve floats in a row, 48 bytes, with nothing else between them. The function between walks the
// struct as one float array, and prepare describes its first three members to WebGL by offset, so
// a member of another type would break the interpolation. The plane distances ride along in the
// buffer but are not given to the shader.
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
    // A pixel pack buffer of width * height * 4 bytes of RGBA. It belongs to this record until
    // finishReads deletes it.
    GLuint buffer;
    int xOffset, yOffset;  // where in the level
    int width, height;
};

// What WebGL cannot be asked cheaply, or at all, about a texture. The defaults are the ones GL
// gives a new texture, and a width of 0 means that no level 0 has been given yet.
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
    // Kept in the order the copies were made, because a later copy may cover part of an earlier
    // one. The buffers must be released through finishReads before this entry is erased or its
    // image replaced.
    std::vector<PendingRead> pendingReads;
};

// What glPushAttrib saves: every switch and setting of the fragments, the
// current colour, the list base, the raster position and the matrix mode.
struct ServerState {
    // This is both the scene's view of the state and the source that applyWholeState sends to
    // WebGL. The bound texture, the matrix stacks and the client arrays lie outside it, so
    // glPopAttrib leaves those as they are.
    bool texture2d = false;
    bool blend = false;
    bool depthTest = false;
    bool cullFace = false;
    bool scissorTest = false;
    // WebGL is not told of these switches. They are read when a vertex is made and when its
    // polygon is cut, so changing one affects only what is given afterwards.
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
    // Four coefficients a plane: a point is on the kept side where p0*x + p1*y + p2*z + p3 is zero
    // or more. glClipPlane has already taken the modelview matrix out of them.
    double planes[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};  // in eye coordinates
    // Window pixels for x and y, and a depth from 0 to 1 for z. glRasterPos2f sets it and
    // runBitmap moves it on, so a run of glyphs advances along the line.
    float rasterWindow[3] = {0, 0, 0};
    float rasterColour[4] = {1, 1, 1, 1};
    float zoomX = 1;
    float zoomY = 1;
    int matrixMode = 0;  // modelview, projection, texture
};

// The scene's settings as it gave them. WebGL's own settings differ during an upload, since
// converted data is tightly packed, and the alignment is put back from here afterwards. A row
// length of 0 means the image's own width.
struct PixelStore {
    GLint unpackAlignment = 4;
    GLint unpackRowLength = 0;
    GLint unpackSkipRows = 0;
    GLint unpackSkipPixels = 0;
    GLint packAlignment = 4;
};

// One glyph of a display list: a glBitmap, its texture made at compile time.
struct BitmapCall {
    // A texture of 0 means there was no picture to make, as for a space, which still moves the
    // raster position. Once recorded in a list, the texture belongs to the list: glEndList deletes
    // it when the list is replaced and glDeleteLists when it is removed.
    GLsizei width, height;
    GLfloat xOrigin, yOrigin, xMove, yMove;
    GLuint texture;
};

// What the scratch texture of glDrawPixels holds.
struct ScratchSize {
    // The zeros stand for no storage yet. glDrawPixels turns away empty images, so the first real
    // image cannot match them and allocates the texture.
    int width = 0;
    int height = 0;
    GLenum format = 0;
};

// The pointer leads to the scene's own memory, which is read when glDrawArrays is called and not
// before, so it must stay valid until then. The stride is in bytes, and 0 means the elements
// follow each other directly.
struct VertexArray {
    bool enabled = false;
    GLint size = 4;
    GLsizei stride = 0;
    const GLfloat* pointer = nullptr;
};

}  // namespace

// The whole of a context's OpenGL state.
struct platform::FixedFunction {
    bool ready = false;
    // A program for each way of texturing, and the one in use.
    GLuint programs[textureModes] = {};
    // Remembers what emscripten_glUseProgram was last given, so that drawBatch switches only when
    // the mode changes.
    GLuint program = 0;
    // Bound to the array buffer target once, in prepare, and left there. drawBatch fills it
    // without binding it again, so code that binds another array buffer must put this one back.
    GLuint buffer = 0;
    ServerState state;
    std::vector<ServerState> attribStack;
    PixelStore pixels;
    std::vector<PixelStore> clientAttribStack;
    // One stack each for modelview, projection and texture, in the order of
    // ServerState::matrixMode. Each begins with an identity and glPopMatrix keeps the last entry,
    // so back() has something to return.
    std::vector<Matrix> stacks[3] = {{identity}, {identity}, {identity}};
    // The texture the scene has bound. glBitmap, glDrawPixels and drawWindowRectangle bind others
    // for a moment and go back to this one, which keeps glBindTexture's early return valid.
    GLuint boundTexture = 0;
    std::map<GLuint, TextureInfo> textures;
    // The triangles waiting for their draw call, and the primitive being
    // given between glBegin and glEnd.
    std::vector<Vertex> batch;
    // Shared by glBegin's vertices and glDrawArrays, which clears it first, so glDrawArrays must
    // not be called between glBegin and glEnd.
    std::vector<Vertex> primitive;
    // Working room of the clipping.
    std::vector<Vertex> clipped;
    // Swapped with `clipped` by clipPolygon. Keeping both here lets them hold on to their storage
    // from one polygon to the next.
    std::vector<Vertex> clipScratch;
    GLenum primitiveMode = 0;
    bool insideBegin = false;
    VertexArray vertexArray, texCoordArray, colourArray;
    std::map<GLuint, std::vector<BitmapCall>> lists;
    // Starts at 1 because 0 is the value of compilingList that means no list is being compiled.
    GLuint nextList = 1;
    GLuint compilingList = 0;
    std::vector<BitmapCall> compiled;
    GLuint scratchTexture = 0;
    ScratchSize scratchSize;
    // What the browser says draws for it, as GL_RENDERER.
    std::string renderer;
    // Counts up over the whole life of the context, so the cost of one frame is the difference
    // between two readings.
    int drawCalls = 0;
};

namespace {

using platform::FixedFunction;

// The current context's state: what every OpenGL call works on.
FixedFunction* active = nullptr;

// A reference into the chosen stack, which a later push can leave dangling. Use it within the
// statement and do not keep it.
Matrix& current() { return active->stacks[active->state.matrixMode].back(); }
const Matrix& modelview() { return active->stacks[0].back(); }
const Matrix& projection() { return active->stacks[1].back(); }
const Matrix& textureMatrix() { return active->stacks[2].back(); }

// It takes no matrix uniform, because the positions arrive already in clip coordinates. Their w is
// kept, so WebGL still does the perspective division and interpolates the texture coordinates in
// perspective.
const char* const vertexSource = R"(#version 300 es
in vec4 clipPosition;
in vec2 texCoord;
in vec4 colour;
out vec2 fragmentTexCoord;
out vec4 fragmentColour;
void main() {
    gl_Position = clipPosition;
    fragmentTexCoord = texCoord;
    fragmentColour = colour;
}
)";

// The fragments of one TextureMode, `mode` defined before this text: a
// program of its own for each, with no branch left to take per fragment.
const char* const fragmentSource = R"(
precision highp float;
uniform sampler2D image;
in vec2 fragmentTexCoord;
in vec4 fragmentColour;
out vec4 result;
void main() {
    if (mode == 0) {
        result = fragmentColour;
        return;
    }
    vec4 texel = texture(image, fragmentTexCoord);
    if (mode == 1) {
        result = fragmentColour * texel;
    } else if (mode == 2) {
        result = vec4(fragmentColour.rgb, fragmentColour.a * texel.a);
    } else if (mode == 3) {
        result = texel;
    } else {
        if (texel.a < 0.5) discard;
        result = fragmentColour;
    }
}
)";

// The renderer under the browser's WebGL, where the browser tells it (the
// unmasked renderer), else its WebGL renderer; written into text, which is
// cut to size.
EM_JS(void, readBrowserRenderer, (char* text, int size), {
    var name = "";
    try {
        // Without the extension the plain RENDERER string is taken, and if asking throws, the name
        // stays empty and the text is just the prefix. stringToUTF8 writes at most `size` bytes
        // with the closing zero among them.
        var info = GLctx.getExtension("WEBGL_debug_renderer_info");
        name = info ? GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL)
                    : GLctx.getParameter(GLctx.RENDERER);
    } catch (error) {
    }
    stringToUTF8("WebGL 2: " + name, text, size);
});

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = emscripten_glCreateShader(type);
    emscripten_glShaderSource(shader, 1, &source, nullptr);
    emscripten_glCompileShader(shader);
    return shader;
}

// Builds the WebGL objects of the current context the first time and returns at once afterwards,
// so entry points may call it freely before they touch WebGL.
void prepare() {
    if (active->ready) return;
    active->ready = true;
    // One vertex shader serves all the programs, and only the fragment shader differs between
    // them.
    const GLuint vertex = compileShader(vertexShader, vertexSource);
    for (int mode = 0; mode < textureModes; ++mode) {
        // The #version line has to be the very first of a shader, so the mode cannot simply be put
        // in front of a complete text. For mode 2 the text begins with the version line, then
        // "const int mode = 2;", then the shared source.
        const std::string source =
            "#version 300 es\nconst int mode = " + std::to_string(mode) + ";" + fragmentSource;
        const GLuint program = emscripten_glCreateProgram();
        emscripten_glAttachShader(program, vertex);
        emscripten_glAttachShader(program, compileShader(fragmentShader, source.c_str()));
        const char* names[] = {"clipPosition", "texCoord", "colour"};
        // Locations take effect when the program is linked, so this must come before
        // emscripten_glLinkProgram. Giving all the programs the same three locations lets one
        // vertex array layout serve them all.
        for (GLuint i = 0; i < 3; ++i) emscripten_glBindAttribLocation(program, i, names[i]);
        emscripten_glLinkProgram(program);
        emscripten_glUseProgram(program);
        // The sampler reads texture unit 0, the unit made active below. A uniform is set on the
        // program in use, hence the emscripten_glUseProgram just before.
        emscripten_glUniform1i(emscripten_glGetUniformLocation(program, "image"), 0);
        active->programs[mode] = program;
    }
    active->program = active->programs[untextured];
    emscripten_glUseProgram(active->program);
    GLuint vertexArrayObject = 0;
    emscripten_glGenVertexArrays(1, &vertexArrayObject);
    emscripten_glBindVertexArray(vertexArrayObject);
    emscripten_glGenBuffers(1, &active->buffer);
    // The attribute pointers set below remember whichever buffer is bound at that moment, so this
    // binding has to come first.
    emscripten_glBindBuffer(arrayBuffer, active->buffer);
    // Components of position, texture coordinate and colour, in the order of the locations bound
    // above. The stride of a whole Vertex steps over the plane distances.
    const GLint sizes[] = {4, 2, 4};
    const size_t offsets[] = {offsetof(Vertex, clip), offsetof(Vertex, texCoord),
                              offsetof(Vertex, colour)};
    for (GLuint i = 0; i < 3; ++i) {
        emscripten_glEnableVertexAttribArray(i);
        emscripten_glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                         reinterpret_cast<const void*>(offsets[i]));
    }
    emscripten_glActiveTexture(texture0);
    emscripten_glGenTextures(1, &active->scratchTexture);
    // Framebuffer reads here are RGBA, four bytes a pixel, so rows are multiples of 4 and come
    // without padding. The scene's own pack alignment is applied later, when the bytes are copied
    // to its memory.
    emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 4);
    char renderer[256] = {};
    readBrowserRenderer(renderer, sizeof renderer);
    active->renderer = renderer;
}

// Texturing that is on with no texture bound, or with one that has no record, draws plain colour.
// An ALPHA texture needs a mode of its own because WebGL samples it with black as its colour, and
// multiplying by that would blacken the fragment.
TextureMode modeForBoundTexture() {
    if (!active->state.texture2d || active->boundTexture == 0) return untextured;
    auto found = active->textures.find(active->boundTexture);
    if (found == active->textures.end()) return untextured;
    return found->second.format == GL_ALPHA ? modulateAlpha : modulate;
}

// Draws everything waiting with one program and with whatever texture WebGL has bound at this
// moment. That is why a change of texture or of texturing has to flush first, while the old values
// are still in force.
void drawBatch(TextureMode mode) {
    if (active->batch.empty()) return;
    prepare();
    if (active->program != active->programs[mode]) {
        active->program = active->programs[mode];
        emscripten_glUseProgram(active->program);
    }
    // Giving the buffer a whole new content each time lets the browser supply fresh storage
    // instead of waiting for an earlier draw that still reads the old one.
    emscripten_glBufferData(arrayBuffer, static_cast<long>(active->batch.size() * sizeof(Vertex)),
                            active->batch.data(), streamDraw);
    emscripten_glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(active->batch.size()));
    ++active->drawCalls;
    active->batch.clear();
}

// Sends the waiting triangles before a change that their fragments depend on.
void flush() { drawBatch(modeForBoundTexture()); }

// Callers record the new switch in the state before they come here. That does no harm to the
// flush, which chooses its program from the texture switch and the bound texture only, and neither
// passes through here.
void setCapability(GLenum capability, bool on) {
    flush();
    prepare();
    if (on)
        emscripten_glEnable(capability);
    else
        emscripten_glDisable(capability);
}

// Takes the matrices and clip planes as they stand now, so later changes to them leave this vertex
// alone. The eye position is needed on the way, since the planes are kept in eye coordinates.
Vertex makeVertex(const float object[4], const float texCoord[2], const float colour[4]) {
    Vertex v;
    float eye[4];
    transform(modelview(), object, eye);
    transform(projection(), eye, v.clip);
    for (int i = 0; i < 2; ++i) {
        const double* p = active->state.planes[i];
        // A plane that is off gives a distance of 1, which counts as inside.
        v.planeDistance[i] =
            active->state.clipPlane[i]
                ? static_cast<float>(p[0] * eye[0] + p[1] * eye[1] + p[2] * eye[2] + p[3] * eye[3])
                : 1.0f;
    }
    if (isIdentity(textureMatrix())) {
        v.texCoord[0] = texCoord[0];
        v.texCoord[1] = texCoord[1];
    } else {
        // The coordinate is taken as (s, t, 0, 1) and divided by the fourth result, so a
        // projective texture matrix works too. With a texture matrix that scales by 2, (0.5, 0.25)
        // becomes (1, 0.5).
        const float in[4] = {texCoord[0], texCoord[1], 0, 1};
        float out[4];
        transform(textureMatrix(), in, out);
        v.texCoord[0] = out[0] / out[3];
        v.texCoord[1] = out[1] / out[3];
    }
    std::memcpy(v.colour, colour, sizeof v.colour);
    return v;
}

// Gives a at t = 0 and b at t = 1, for position, texture coordinate, colour and both plane
// distances alike. Working on clip coordinates, before the division by w, keeps the new corner's
// attributes right in perspective.
Vertex between(const Vertex& a, const Vertex& b, float t) {
    Vertex r;
    const float* from = &a.clip[0];
    const float* to = &b.clip[0];
    float* out = &r.clip[0];
    // Runs on past clip through the members that follow it, which relies on Vertex being nothing
    // but floats.
    for (size_t i = 0; i < sizeof(Vertex) / sizeof(float); ++i)
        out[i] = from[i] + (to[i] - from[i]) * t;
    return r;
}

// The part of a convex polygon on the inner side of one plane (distance
// index `plane` not negative), its new corners' every attribute
// interpolated along the cut edges, as GL clips.
void clipPolygon(std::vector<Vertex>& polygon, int plane, std::vector<Vertex>& scratch) {
    // Walks the edges from a to b, closing the polygon with the modulo. An inner corner is kept,
    // and an edge that changes sides adds its crossing point, so a square with one corner outside
    // comes out with five corners.
    scratch.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex& a = polygon[i];
        const Vertex& b = polygon[(i + 1) % n];
        const float da = a.planeDistance[plane], db = b.planeDistance[plane];
        if (da >= 0) scratch.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            // The crossing lies where the distance reaches zero. With da = 3 and db = -1, t is 3 /
            // 4, and 3 + (-1 - 3) * 0.75 = 0.
            Vertex cut = between(a, b, da / (da - db));
            // Rounding may leave the interpolated distance slightly off zero, and slightly
            // negative would count as outside, so it is set exactly.
            cut.planeDistance[plane] = 0;
            scratch.push_back(cut);
        }
    }
    // The result goes back to the caller in `polygon`, while its old storage becomes the scratch
    // for the next cut.
    polygon.swap(scratch);
}

// A convex polygon into the batch as a fan, cut first by the clip planes
// that are on.
void addPolygon(const Vertex* corners, size_t count) {
    std::vector<Vertex>& polygon = active->clipped;
    // Copies the corners so that cutting leaves the caller's vertices alone. They must not lie in
    // active->clipped itself.
    polygon.assign(corners, corners + count);
    for (int plane = 0; plane < 2; ++plane) {
        if (!active->state.clipPlane[plane]) continue;
        // Most of the work is avoided here: a polygon wholly outside one plane is dropped, and one
        // wholly inside goes on uncut. A corner exactly on the plane counts as inside.
        bool inside = true, outside = true;
        for (const Vertex& v : polygon) {
            inside = inside && v.planeDistance[plane] >= 0;
            outside = outside && v.planeDistance[plane] < 0;
        }
        if (outside) return;
        // The cut corners carry an interpolated distance for the other plane too, so the second
        // pass can cut the result of the first.
        if (!inside) clipPolygon(polygon, plane, active->clipScratch);
    }
    // Corners 0, 1, 2, 3 give the triangles 0, 1, 2 and 0, 2, 3. The test is written i + 1 < size
    // because size() - 1 would wrap round to a huge number for an empty polygon.
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        active->batch.push_back(polygon[0]);
        active->batch.push_back(polygon[i]);
        active->batch.push_back(polygon[i + 1]);
    }
}

// Turns the vertices of one primitive into triangles in the batch.
void assemble(GLenum mode, const std::vector<Vertex>& v) {
    const size_t n = v.size();
    auto triangle = [](const Vertex& a, const Vertex& b, const Vertex& c) {
        const Vertex corners[3] = {a, b, c};
        addPolygon(corners, 3);
    };
    switch (mode) {
    case GL_QUADS:
        // The loop tests in this switch drop an unfinished last primitive, as GL does: seven
        // vertices given as quads make one quad.
        for (size_t i = 0; i + 3 < n; i += 4) addPolygon(&v[i], 4);
        break;
    case GL_TRIANGLES:
        for (size_t i = 0; i + 2 < n; i += 3) triangle(v[i], v[i + 1], v[i + 2]);
        break;
    case GL_TRIANGLE_STRIP:
        for (size_t i = 0; i + 2 < n; ++i) {
            // Odd triangles swap their first two corners, so that the whole strip faces one way
            // for culling. The second triangle of a strip is therefore v2, v1, v3.
            if (i % 2 == 0)
                triangle(v[i], v[i + 1], v[i + 2]);
            else
                triangle(v[i + 1], v[i], v[i + 2]);
        }
        break;
    case GL_QUAD_STRIP:
        // A quad strip gives its corners in pairs, so the outline of the first quad is v0, v1, v3,
        // v2. It is split along v0 to v3, and the next quad begins two vertices further on.
        for (size_t i = 0; i + 3 < n; i += 2) {
            triangle(v[i], v[i + 1], v[i + 3]);
            triangle(v[i], v[i + 3], v[i + 2]);
        }
        break;
    case GL_TRIANGLE_FAN:
        for (size_t i = 1; i + 1 < n; ++i) triangle(v[0], v[i], v[i + 1]);
        break;
    case GL_POLYGON:
        addPolygon(v.data(), n);
        break;
    default:
        break;  // points and lines: the scene draws none
    }
}

// The current colour and texture coordinate are copied into the vertex, so they can change between
// two vertices without sending the batch.
void addVertex(float x, float y, float z) {
    const float object[4] = {x, y, z, 1};
    active->primitive.push_back(makeVertex(object, active->state.texCoord, active->state.colour));
}

// Multiplies on the right, as GL does, so the transformation given last is the first to meet the
// vertices.
void applyMatrix(const Matrix& m) { current() = multiply(current(), m); }

// Window coordinates of an object position, as the raster position takes it.
void windowOf(const float object[4], float window[3]) {
    // The same path as a vertex takes, but carried on through the division by w and the viewport.
    // In a viewport 800 wide starting at 0, a clip x/w of 0 lands on 400.
    float eye[4], clip[4];
    transform(modelview(), object, eye);
    transform(projection(), eye, clip);
    const GLint* v = active->state.viewport;
    // A w of zero has no window position, and 1 in its place avoids dividing by zero.
    const float w = clip[3] != 0 ? clip[3] : 1;
    window[0] = v[0] + (clip[0] / w + 1) * 0.5f * v[2];
    window[1] = v[1] + (clip[1] / w + 1) * 0.5f * v[3];
    window[2] = (clip[2] / w + 1) * 0.5f;
}

// A rectangle in window pixels, drawn with the given texture and mode and
// neither matrices nor clip planes, as glBitmap and glDrawPixels draw.
void drawWindowRectangle(float x0, float y0, float x1, float y1, float z, GLuint texture,
                         TextureMode mode, const float colour[4]) {
    // The waiting triangles must go while their own texture is still bound. Afterwards the batch
    // is empty and can be filled with this rectangle alone.
    flush();
    const GLint* v = active->state.viewport;
    // An empty viewport shows nothing, and the corners below divide by its size.
    if (v[2] <= 0 || v[3] <= 0) return;
    auto corner = [&](float x, float y, float s, float t) {
        Vertex c;
        // Undoes the viewport step of windowOf, so that WebGL's own viewport brings the corner
        // back to the same pixel. At x = 200 in a viewport 800 wide from 0, this gives 200 / 800 *
        // 2 - 1 = -0.5.
        c.clip[0] = (x - v[0]) / v[2] * 2 - 1;
        c.clip[1] = (y - v[1]) / v[3] * 2 - 1;
        c.clip[2] = z * 2 - 1;
        c.clip[3] = 1;
        c.texCoord[0] = s;
        c.texCoord[1] = t;
        std::memcpy(c.colour, colour, sizeof c.colour);
        c.planeDistance[0] = c.planeDistance[1] = 1;
        return c;
    };
    const Vertex a = corner(x0, y0, 0, 0), b = corner(x1, y0, 1, 0), c = corner(x1, y1, 1, 1),
                 d = corner(x0, y1, 0, 1);
    // Written straight into the batch and not through addPolygon, which is how the clip planes are
    // passed by. Blending, depth test and scissor still apply, since those are WebGL's own state.
    active->batch = {a, b, c, a, c, d};
    emscripten_glBindTexture(GL_TEXTURE_2D, texture);
    // The mode is given outright; flush would choose one from the scene's texture instead of the
    // one bound here.
    drawBatch(mode);
    emscripten_glBindTexture(GL_TEXTURE_2D, active->boundTexture);
}

void runBitmap(const BitmapCall& call) {
    float* r = active->state.rasterWindow;
    if (call.width > 0 && call.height > 0) {
        // Rounded down to a whole pixel, so that each texel of the glyph covers exactly one pixel.
        // With the raster position at 10.6 and an origin of 1, the glyph starts at pixel 9.
        const float x0 = std::floor(r[0] - call.xOrigin), y0 = std::floor(r[1] - call.yOrigin);
        drawWindowRectangle(x0, y0, x0 + call.width, y0 + call.height, r[2], call.texture,
                            bitmapMask, active->state.rasterColour);
    }
    // The position moves even when there was nothing to draw, which is how a space advances the
    // text. The fraction is kept, as only the drawn corner was rounded.
    r[0] += call.xMove;
    r[1] += call.yMove;
}

// Bytes from one row to the next of an image of rowPixels pixels.
size_t rowStride(int rowPixels, int bytesPerPixel, int alignment) {
    // Rounds up to the next multiple of the alignment: five RGB pixels are 15 bytes, and with an
    // alignment of 4 the next row starts at byte 16.
    const size_t bytes = static_cast<size_t>(rowPixels) * bytesPerPixel;
    return (bytes + alignment - 1) / alignment * alignment;
}

// Counts one byte a channel. The default covers LUMINANCE, ALPHA and the single colour channels.
int bytesPerPixel(GLenum format) {
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    default:
        return 1;
    }
}

// OpenGL 1.0 named internal formats by their number of components, 1 to 4, and gluBuild2DMipmaps
// hands its component count on to here. An internal format that is not in the list falls back to
// the format of the data.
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

// The pixels of an upload in the texture's own format, tightly packed:
// WebGL takes unsized formats only when the data has that very format.
std::vector<unsigned char> convertPixels(const unsigned char* source, int width, int height,
                                         GLenum from, GLenum to) {
    const int inBytes = bytesPerPixel(from), outBytes = bytesPerPixel(to);
    // Follows the scene's unpack settings: a row length above zero replaces the width, the stride
    // is rounded to the alignment, and the skips below move the start. The output has none of this
    // padding, so it must be uploaded with an alignment of 1.
    const size_t stride =
        rowStride(active->pixels.unpackRowLength > 0 ? active->pixels.unpackRowLength : width,
                  inBytes, active->pixels.unpackAlignment);
    std::vector<unsigned char> out(static_cast<size_t>(width) * height * outBytes);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = source + (y + active->pixels.unpackSkipRows) * stride +
                                   active->pixels.unpackSkipPixels * inBytes;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + x * inBytes;
            // Goes through RGBA, so that any source format can meet any target without a case for
            // each pair. Channels a source lacks are filled in as GL does: alpha becomes 255, and
            // the colour of an ALPHA image becomes black.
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
                rgba[0] = rgba[1] = rgba[2] = 0;
                rgba[3] = p[0];
                break;
            default:
                rgba[0] = rgba[1] = rgba[2] = p[0];
                rgba[3] = 255;
                break;
            }
            unsigned char* q = &out[(static_cast<size_t>(y) * width + x) * outBytes];
            switch (to) {
            case GL_RGBA:
            case GL_RGB:
                // Copies three or four bytes, so going to RGB drops the alpha.
                std::memcpy(q, rgba, outBytes);
                break;
            case GL_LUMINANCE_ALPHA:
                // Luminance is the red channel alone, not a weighted sum of the colours, which is
                // GL's rule for an upload.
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

// Reads the framebuffer as RGBA, bottom row first.
std::vector<unsigned char> readRgba(GLint x, GLint y, GLsizei width, GLsizei height) {
    // The waiting triangles belong to the picture being read, so they are drawn first.
    flush();
    prepare();
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Starts reading framebuffer pixels for part of a texture's level 0; sent to
// the browser's GPU at once, so that taking them later waits for the drawing
// before the read alone, not for what is drawn after it.
void startRead(TextureInfo& info, int xOffset, int yOffset, GLint x, GLint y, int width,
               int height) {
    // Callers have already flushed, so the framebuffer is up to date. They also make sure that
    // info.luminance has its full size, since finishReads will write into it.
    PendingRead read{0, xOffset, yOffset, width, height};
    emscripten_glGenBuffers(1, &read.buffer);
    emscripten_glBindBuffer(pixelPackBuffer, read.buffer);
    emscripten_glBufferData(pixelPackBuffer, static_cast<long>(width) * height * 4, nullptr,
                            streamRead);
    // With the pack buffer bound, nullptr means offset 0 in that buffer, and the call returns
    // without waiting for the pixels.
    emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Unbound at once, or the next readRgba would have its memory address taken for an offset.
    emscripten_glBindBuffer(pixelPackBuffer, 0);
    emscripten_glFlush();
    info.pendingReads.push_back(read);
}

// The red channel of the reads still on their way, into the level kept here,
// oldest first; or, with keep false, the reads dropped.
void finishReads(TextureInfo& info, bool keep) {
    for (const PendingRead& read : info.pendingReads) {
        if (keep) {
            std::vector<unsigned char> rgba(static_cast<size_t>(read.width) * read.height * 4);
            emscripten_glBindBuffer(pixelPackBuffer, read.buffer);
            // Here the program waits until the browser has finished the read, if it has not
            // already.
            emscripten_glGetBufferSubData(pixelPackBuffer, 0, static_cast<long>(rgba.size()),
                                          rgba.data());
            emscripten_glBindBuffer(pixelPackBuffer, 0);
            // What lies past the far edges of the level is left out. The target index uses the
            // texture's width and the source index the width of the read, which differ when only a
            // part was copied.
            for (int row = 0; row < read.height && row + read.yOffset < info.height; ++row) {
                for (int column = 0; column < read.width && column + read.xOffset < info.width;
                     ++column) {
                    info.luminance[static_cast<size_t>(row + read.yOffset) * info.width + column +
                                   read.xOffset] =
                        rgba[(static_cast<size_t>(row) * read.width + column) * 4];
                }
            }
        }
        // The buffer goes whether or not its pixels were wanted, so after this call the texture
        // holds no read buffers.
        emscripten_glDeleteBuffers(1, &read.buffer);
    }
    info.pendingReads.clear();
}

// An image into the bound scratch texture as its level 0 in the format
// base: taken as it lies, rows and skips as the pixel store says, where it
// has that format already, else converted first; into the storage the
// texture has where its size and format are the same.
void uploadScratch(const unsigned char* pixels, int width, int height, GLenum format, GLenum base,
                   GLenum type) {
    // The caller must have bound the scratch texture already. `converted` is declared out here
    // because `data` may point into it until the upload is done.
    std::vector<unsigned char> converted;
    const PixelStore& store = active->pixels;
    const bool asItLies = format == base;
    if (!asItLies) converted = convertPixels(pixels, width, height, format, base);
    // Data sent as it lies needs the scene's own row settings. Converted data has had them applied
    // already, so it goes with an alignment of 1 and no row length or skips.
    const GLint settings[4][2] = {{GL_UNPACK_ALIGNMENT, asItLies ? store.unpackAlignment : 1},
                                  {GL_UNPACK_ROW_LENGTH, asItLies ? store.unpackRowLength : 0},
                                  {GL_UNPACK_SKIP_PIXELS, asItLies ? store.unpackSkipPixels : 0},
                                  {GL_UNPACK_SKIP_ROWS, asItLies ? store.unpackSkipRows : 0}};
    for (const auto& setting : settings) emscripten_glPixelStorei(setting[0], setting[1]);
    const void* data = asItLies ? static_cast<const void*>(pixels) : converted.data();
    ScratchSize& size = active->scratchSize;
    // Same size and format: only the texels are replaced, which spares a new allocation for an
    // image that is drawn again and again.
    if (size.width == width && size.height == height && size.format == base) {
        emscripten_glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, base, type, data);
    } else {
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(base), width, height, 0, base,
                                type, data);
        size = ScratchSize{width, height, base};
    }
    // Row length and skips go back to zero because the other uploads here set only the alignment
    // and would otherwise be read with these. The loop starts at 1 to leave out the alignment,
    // which is restored after it.
    for (int i = 1; i < 4; ++i) emscripten_glPixelStorei(settings[i][0], 0);
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, store.unpackAlignment);
}

// Sends everything without comparing, and without flushing: a caller that may have triangles
// waiting has to send them first, as glPopAttrib does. Texturing and clip planes are missing here
// because they are applied by the choice of program and by the cutting of polygons.
void applyWholeState() {
    const ServerState& s = active->state;
    auto set = [](GLenum capability, bool on) {
        if (on)
            emscripten_glEnable(capability);
        else
            emscripten_glDisable(capability);
    };
    set(GL_BLEND, s.blend);
    set(GL_DEPTH_TEST, s.depthTest);
    set(GL_CULL_FACE, s.cullFace);
    set(GL_SCISSOR_TEST, s.scissorTest);
    emscripten_glBlendFunc(s.blendSource, s.blendDestination);
    emscripten_glDepthFunc(s.depthFunction);
    emscripten_glCullFace(s.cullMode);
    emscripten_glFrontFace(s.frontFace);
    emscripten_glClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]);
    emscripten_glClearDepthf(s.clearDepth);
    emscripten_glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    emscripten_glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    emscripten_glColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
}

void applyPixelStore() {
    // Only the alignment is passed on. Row length and skips are read from the store by
    // convertPixels and uploadScratch when an image comes.
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, active->pixels.unpackAlignment);
}

// Any name other than the projection and texture matrices gives the modelview, so callers check
// the name beforehand.
void getMatrix(GLenum name, float out[16]) {
    const Matrix* m = name == GL_PROJECTION_MATRIX ? &projection()
                      : name == GL_TEXTURE_MATRIX  ? &textureMatrix()
                                                   : &modelview();
    std::memcpy(out, m->m, sizeof m->m);
}

}  // namespace

namespace platform {

// The new WebGL context must already be the current one, since prepare creates its programs and
// buffers at once. `active` points to the new state only during the set-up and then returns to
// what it was, so creating a context does not make it current.
FixedFunction* createFixedFunction(int width, int height) {
    FixedFunction* previous = active;
    FixedFunction* state = new FixedFunction();
    // GL starts with a viewport and scissor box that cover the whole drawing area.
    state->state.viewport[2] = state->state.scissor[2] = width;
    state->state.viewport[3] = state->state.scissor[3] = height;
    active = state;
    prepare();
    applyWholeState();
    applyPixelStore();
    active = previous;
    return state;
}

// `active` is cleared first, so that it does not go on pointing at freed memory.
void destroyFixedFunction(FixedFunction* state) {
    if (active == state) active = nullptr;
    delete state;
}

// Changes only which record the gl calls work on. Waiting triangles stay in the record they were
// given to. Null is accepted by the two functions below, but the gl entry points need a current
// state.
void makeFixedFunctionCurrent(FixedFunction* state) { active = state; }

// Nothing else marks the end of a frame, so without this the last triangles would stay in the
// batch until some later change sent them.
void finishFixedFunctionFrame() {
    if (active) flush();
}

int fixedFunctionDrawCalls() { return active ? active->drawCalls : 0; }

}  // namespace platform

extern "C" {

// Switches and settings.
void glEnable(GLenum capability) {
    switch (capability) {
    case GL_TEXTURE_2D:
        // Flushed before the switch changes, because the flush reads it to choose the program.
        // When texturing is on already, the batch can go on growing.
        if (!active->state.texture2d) flush();
        active->state.texture2d = true;
        break;
    case GL_CLIP_PLANE0:
    case GL_CLIP_PLANE1:
        // No flush: the waiting triangles were cut when they were given, and the switch acts on
        // later vertices only.
        active->state.clipPlane[capability - GL_CLIP_PLANE0] = true;
        break;
    case GL_BLEND:
        active->state.blend = true;
        setCapability(capability, true);
        break;
    case GL_DEPTH_TEST:
        active->state.depthTest = true;
        setCapability(capability, true);
        break;
    case GL_CULL_FACE:
        active->state.cullFace = true;
        setCapability(capability, true);
        break;
    case GL_SCISSOR_TEST:
        active->state.scissorTest = true;
        setCapability(capability, true);
        break;
    default:
        break;  // lighting, fog and the rest: the scene keeps them off
    }
}

void glDisable(GLenum capability) {
    switch (capability) {
    case GL_TEXTURE_2D:
        if (active->state.texture2d) flush();
        active->state.texture2d = false;
        break;
    case GL_CLIP_PLANE0:
    case GL_CLIP_PLANE1:
        active->state.clipPlane[capability - GL_CLIP_PLANE0] = false;
        break;
    case GL_BLEND:
        active->state.blend = false;
        setCapability(capability, false);
        break;
    case GL_DEPTH_TEST:
        active->state.depthTest = false;
        setCapability(capability, false);
        break;
    case GL_CULL_FACE:
        active->state.cullFace = false;
        setCapability(capability, false);
        break;
    case GL_SCISSOR_TEST:
        active->state.scissorTest = false;
        setCapability(capability, false);
        break;
    default:
        break;
    }
}

// Answered from the recorded state, which saves asking the browser. A switch that is not kept here
// reads as off.
GLboolean glIsEnabled(GLenum capability) {
    switch (capability) {
    case GL_TEXTURE_2D:
        return active->state.texture2d;
    case GL_CLIP_PLANE0:
    case GL_CLIP_PLANE1:
        return active->state.clipPlane[capability - GL_CLIP_PLANE0];
    case GL_BLEND:
        return active->state.blend;
    case GL_DEPTH_TEST:
        return active->state.depthTest;
    case GL_CULL_FACE:
        return active->state.cullFace;
    case GL_SCISSOR_TEST:
        return active->state.scissorTest;
    default:
        return GL_FALSE;
    }
}

void glBlendFunc(GLenum source, GLenum destination) {
    // Setting the same function again is common between parts of a scene, and returning here keeps
    // their triangles in one draw call.
    if (source == active->state.blendSource && destination == active->state.blendDestination)
        return;
    flush();
    active->state.blendSource = source;
    active->state.blendDestination = destination;
    emscripten_glBlendFunc(source, destination);
}

void glDepthFunc(GLenum function) {
    flush();
    active->state.depthFunction = function;
    emscripten_glDepthFunc(function);
}

void glCullFace(GLenum mode) {
    flush();
    active->state.cullMode = mode;
    emscripten_glCullFace(mode);
}

void glFrontFace(GLenum mode) {
    if (mode == active->state.frontFace) return;
    // Only culled triangles care which way they turn; switching culling on
    // sends the waiting ones first.
    if (active->state.cullFace) flush();
    active->state.frontFace = mode;
    emscripten_glFrontFace(mode);
}

// Waiting triangles do not depend on the clear colour, so they may go on waiting. glClear itself
// flushes before it uses the colour.
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    const float c[4] = {red, green, blue, alpha};
    std::memcpy(active->state.clearColour, c, sizeof c);
    emscripten_glClearColor(red, green, blue, alpha);
}

void glClearDepth(GLclampd depth) {
    active->state.clearDepth = static_cast<float>(depth);
    emscripten_glClearDepthf(active->state.clearDepth);
}

void glClear(GLbitfield mask) {
    // What was drawn before the clear must be covered by it, and what comes after must not, so the
    // batch goes first. The mask then drops bits that WebGL does not know, such as the
    // accumulation buffer's, for which it would raise an error and clear nothing.
    flush();
    emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // The batch holds clip coordinates, which WebGL places by the viewport in force when they are
    // drawn. The recorded copy is also what windowOf and drawWindowRectangle calculate with.
    flush();
    const GLint v[4] = {x, y, width, height};
    std::memcpy(active->state.viewport, v, sizeof v);
    emscripten_glViewport(x, y, width, height);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    flush();
    const GLint s[4] = {x, y, width, height};
    std::memcpy(active->state.scissor, s, sizeof s);
    emscripten_glScissor(x, y, width, height);
}

void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    flush();
    const GLboolean m[4] = {red, green, blue, alpha};
    std::memcpy(active->state.colourMask, m, sizeof m);
    emscripten_glColorMask(red, green, blue, alpha);
}

void glHint(GLenum, GLenum) {}
void glDrawBuffer(GLenum) {}
void glReadBuffer(GLenum) {}
void glShadeModel(GLenum) {}
void glFlush(void) {
    flush();
    emscripten_glFlush();
}
// Sends the batch but does not wait for the browser to finish drawing it.
void glFinish(void) { flush(); }
GLenum glGetError(void) { return GL_NO_ERROR; }

// The mask is ignored and the whole state saved, so a matching pop also brings back groups the
// mask did not name.
void glPushAttrib(GLbitfield) { active->attribStack.push_back(active->state); }

void glPopAttrib(void) {
    if (active->attribStack.empty()) return;
    // The triangles waiting were given under the state about to be replaced, so they are drawn
    // with it first.
    flush();
    active->state = active->attribStack.back();
    active->attribStack.pop_back();
    applyWholeState();
}

void glPushClientAttrib(GLbitfield) { active->clientAttribStack.push_back(active->pixels); }

// Pixel settings matter only when an image is handed over, so no triangles have to be sent for
// this.
void glPopClientAttrib(void) {
    if (active->clientAttribStack.empty()) return;
    active->pixels = active->clientAttribStack.back();
    active->clientAttribStack.pop_back();
    applyPixelStore();
}

// Only recorded here. Each upload sets the alignment it needs by itself, and the pack alignment is
// used when rows are copied to the scene's memory.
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

// Read by glDrawPixels alone: a 2 by 2 image with a zoom of 3 covers 6 by 6 pixels.
void glPixelZoom(GLfloat x, GLfloat y) {
    active->state.zoomX = x;
    active->state.zoomY = y;
}

// Queries.
const GLubyte* glGetString(GLenum name) {
    switch (name) {
    case GL_VENDOR:
        return reinterpret_cast<const GLubyte*>("Glimmora");
    case GL_RENDERER:
        prepare();
        // Points into the context's own string, so it is valid for as long as the context's state
        // exists.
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
        // A name that is not handled writes a single zero, and glGetDoublev relies on that when it
        // counts the values to copy.
        values[0] = 0;
        break;
    }
}

void glGetDoublev(GLenum name, GLdouble* values) {
    float m[16] = {};
    // Must agree with how many values glGetFloatv writes for the same name. Copying all sixteen
    // would write past the end of a caller's array meant for a colour or a single value.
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
        values[0] = active->state.matrixMode == 0   ? GL_MODELVIEW
                    : active->state.matrixMode == 1 ? GL_PROJECTION
                                                    : GL_TEXTURE;
        break;
    case GL_LIST_BASE:
        values[0] = static_cast<GLint>(active->state.listBase);
        break;
    default:
        prepare();
        // Anything not recorded here is asked of WebGL itself, such as its limits. That is slower
        // than the cases above, which answer from memory.
        emscripten_glGetIntegerv(name, values);
        break;
    }
}

// Matrices.
void glMatrixMode(GLenum mode) {
    // Any mode that is neither projection nor texture selects the modelview stack.
    active->state.matrixMode = mode == GL_PROJECTION ? 1 : mode == GL_TEXTURE ? 2 : 0;
}
void glLoadIdentity(void) { current() = identity; }
// The new entry is a copy of an element of the same vector. push_back allows that even when the
// vector has to grow.
void glPushMatrix(void) { active->stacks[active->state.matrixMode].push_back(current()); }
void glPopMatrix(void) {
    // The last matrix stays, so a pop too many is ignored and the stack is not left empty.
    if (active->stacks[active->state.matrixMode].size() > 1)
        active->stacks[active->state.matrixMode].pop_back();
}
void glLoadMatrixf(const GLfloat* m) { std::memcpy(current().m, m, sizeof current().m); }
void glMultMatrixf(const GLfloat* m) {
    Matrix b;
    std::memcpy(b.m, m, sizeof b.m);
    applyMatrix(b);
}
void glMultMatrixd(const GLdouble* m) {
    Matrix b;
    for (int i = 0; i < 16; ++i) b.m[i] = static_cast<float>(m[i]);
    applyMatrix(b);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    Matrix t = identity;
    // Elements 12 to 14 are the fourth column, which is multiplied by the vertex's w of 1 and so
    // simply added.
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    applyMatrix(t);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    Matrix s = identity;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    applyMatrix(s);
}

void glRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) {
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // An axis of length zero gives no direction to turn about, and dividing by it would fill the
    // matrix with NaN, so the matrix is left alone.
    if (length == 0) return;
    const double ux = x / length, uy = y / length, uz = z / length;
    const double radians = degrees * M_PI / 180.0;
    // The usual matrix for a turn about a unit axis, listed column by column. For 90 degrees about
    // z, c = 0, s = 1 and k = 1, so the first column is (0, 1, 0): the x axis turns onto the y
    // axis.
    const double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    const double r[16] = {ux * ux * k + c,
                          uy * ux * k + uz * s,
                          ux * uz * k - uy * s,
                          0,
                          ux * uy * k - uz * s,
                          uy * uy * k + c,
                          uy * uz * k + ux * s,
                          0,
                          ux * uz * k + uy * s,
                          uy * uz * k - ux * s,
                          uz * uz * k + c,
                          0,
                          0,
                          0,
                          0,
                          1};
    glMultMatrixd(r);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearZ,
             GLdouble farZ) {
    // Maps each range onto -1 to 1, so its two ends must differ. From 0 to 800 the scale is 2 /
    // 800 = 0.0025 and the offset -1, which sends x = 400 to 0.
    const double o[16] = {2 / (right - left),
                          0,
                          0,
                          0,
                          0,
                          2 / (top - bottom),
                          0,
                          0,
                          0,
                          0,
                          -2 / (farZ - nearZ),
                          0,
                          -(right + left) / (right - left),
                          -(top + bottom) / (top - bottom),
                          -(farZ + nearZ) / (farZ - nearZ),
                          1};
    glMultMatrixd(o);
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearZ,
               GLdouble farZ) {
    // The -1 in the third column makes the clip w equal to -z, the distance in front of the eye.
    // With near 1 and far 3 the depth terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3
    // gives 3 / 3 = 1.
    const double f[16] = {2 * nearZ / (right - left),
                          0,
                          0,
                          0,
                          0,
                          2 * nearZ / (top - bottom),
                          0,
                          0,
                          (right + left) / (right - left),
                          (top + bottom) / (top - bottom),
                          -(farZ + nearZ) / (farZ - nearZ),
                          -1,
                          0,
                          0,
                          -2 * farZ * nearZ / (farZ - nearZ),
                          0};
    glMultMatrixd(f);
}

void glClipPlane(GLenum plane, const GLdouble* equation) {
    const int i = plane == GL_CLIP_PLANE1 ? 1 : 0;
    if (plane != GL_CLIP_PLANE0 && plane != GL_CLIP_PLANE1) return;
    // Kept in eye coordinates: the equation times the inverse modelview.
    const Matrix inv = inverse(modelview());
    // The modelview of this moment is built in, so moving the scene afterwards does not move the
    // plane. With a translation by 5 along x, the plane (1, 0, 0, 0) becomes (1, 0, 0, -5), and
    // the object's origin, at eye x = 5, is at distance 0 from it.
    for (int column = 0; column < 4; ++column) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += equation[k] * inv.m[column * 4 + k];
        active->state.planes[i][column] = sum;
    }
}

// Vertices.
void glBegin(GLenum mode) {
    // The vertices up to glEnd gather in `primitive`, because how they form triangles depends on
    // the mode and on their count.
    active->primitiveMode = mode;
    active->primitive.clear();
    active->insideBegin = true;
}

void glEnd(void) {
    active->insideBegin = false;
    assemble(active->primitiveMode, active->primitive);
    active->primitive.clear();
}

// No flush is needed, as the colour travels in each vertex. An alpha not given is 1.
void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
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
void glNormal3f(GLfloat, GLfloat, GLfloat) {}
void glVertex2f(GLfloat x, GLfloat y) { addVertex(x, y, 0); }
void glVertex2i(GLint x, GLint y) { addVertex(static_cast<float>(x), static_cast<float>(y), 0); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { addVertex(x, y, z); }

void glEnableClientState(GLenum array) {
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
    // Only the address is kept, and the type is not looked at. A later change to the array's
    // contents is seen by the next glDrawArrays.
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
    // Without positions there is nothing to draw, while missing texture coordinates or colours
    // fall back to the current ones below.
    if (!active->vertexArray.enabled || !active->vertexArray.pointer || count <= 0) return;
    auto element = [](const VertexArray& a, GLint i) {
        // The pointer steps in floats, so the byte stride is divided by four: 32 bytes make 8
        // floats. A stride of 0 means the elements are packed, one after `size` floats.
        const int stride = a.stride > 0 ? a.stride / static_cast<int>(sizeof(GLfloat)) : a.size;
        return a.pointer + static_cast<ptrdiff_t>(i) * stride;
    };
    std::vector<Vertex>& vertices = active->primitive;
    vertices.clear();
    for (GLint i = first; i < first + count; ++i) {
        const GLfloat* p = element(active->vertexArray, i);
        // Coordinates the array does not give take GL's defaults, z = 0 and w = 1, and the size is
        // checked first so that nothing past the element is read.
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
            colour[3] = active->colourArray.size > 3 ? c[3] : 1;
        } else {
            std::memcpy(colour, active->state.colour, sizeof colour);
        }
        // The elements are transformed and copied here, so the scene may change its arrays as soon
        // as the call returns, although the triangles are still waiting.
        vertices.push_back(makeVertex(object, t, colour));
    }
    assemble(mode, vertices);
    vertices.clear();
}

// Textures.
void glGenTextures(GLsizei count, GLuint* names) {
    prepare();
    emscripten_glGenTextures(count, names);
    // A fresh record with GL's defaults. Without a record, modeForBoundTexture would treat the
    // texture as not there.
    for (GLsizei i = 0; i < count; ++i) active->textures[names[i]] = TextureInfo();
}

void glDeleteTextures(GLsizei count, const GLuint* names) {
    // Waiting triangles may still sample one of these textures, so they are drawn before it goes.
    flush();
    for (GLsizei i = 0; i < count; ++i) {
        auto found = active->textures.find(names[i]);
        // The record holds the names of read buffers in WebGL, which erasing it would not delete.
        if (found != active->textures.end()) finishReads(found->second, false);
        active->textures.erase(names[i]);
        // WebGL goes back to texture 0 when the bound texture is deleted, and the recorded binding
        // has to follow, or a later glBindTexture with the same name would be skipped.
        if (names[i] == active->boundTexture) active->boundTexture = 0;
    }
    emscripten_glDeleteTextures(count, names);
}

void glBindTexture(GLenum, GLuint texture) {
    if (texture == active->boundTexture) return;
    // Flushed before boundTexture changes: the flush looks up the old texture's format to choose
    // its program.
    flush();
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
        // Scenes tend to repeat these settings, and an unchanged value must not end the batch. The
        // comparison is with the value the scene asked for, before the filter is replaced below.
        if (field && *field == value) return;
        if (field) *field = value;
    }
    // The waiting triangles were given under the old filter or wrapping, which WebGL would
    // otherwise replace before drawing them.
    flush();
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
    // Gives back what the scene set, so GL_LINEAR_MIPMAP_LINEAR reads back as such although WebGL
    // was given a cheaper filter. Looking up a texture without a record adds one with the
    // defaults.
    const TextureInfo& info = active->textures[active->boundTexture];
    value[0] = name == GL_TEXTURE_MIN_FILTER   ? info.minFilter
               : name == GL_TEXTURE_MAG_FILTER ? info.magFilter
               : name == GL_TEXTURE_WRAP_S     ? info.wrapS
                                               : info.wrapT;
}

void glGetTexLevelParameteriv(GLenum, GLint level, GLenum name, GLint* value) {
    const TextureInfo& info = active->textures[active->boundTexture];
    const int size = name == GL_TEXTURE_WIDTH ? info.width : info.height;
    // Each level halves the one above but does not go below 1: a texture 64 wide is 8 at level 3
    // and 1 at level 10. A texture with no image yet answers 0.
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
    flush();
    prepare();
    const GLenum base = baseFormatOf(internalFormat, format);
    TextureInfo& info = active->textures[active->boundTexture];
    // The record describes level 0, and the other levels follow from it, so only that level
    // updates it.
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
        // A null pointer asks for storage without contents. Zeros are sent, so that the texture
        // and the copy kept for glGetTexImage agree.
        converted.assign(static_cast<size_t>(width) * height * bytesPerPixel(base), 0);
    }
    if (level == 0 && base == GL_LUMINANCE)
        info.luminance = converted;
    else if (level == 0)
        info.luminance.clear();
    // Copies still on their way were made into the image that has just been replaced. Taken later,
    // they would overwrite the new one.
    if (level == 0) finishReads(info, false);
    // The converted rows have no padding, so the alignment must be 1: with 4, a LUMINANCE image 5
    // pixels wide would be read as if its rows were 8 bytes apart.
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    emscripten_glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(base), width, height, border,
                            base, type, converted.data());
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, active->pixels.unpackAlignment);
}

// The framebuffer's red channel is a LUMINANCE copy's level, as in GL; it is
// kept for glGetTexImage, read when that asks for it.
void glCopyTexImage2D(GLenum, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border) {
    flush();
    prepare();
    const GLenum base = baseFormatOf(static_cast<GLint>(internalFormat), GL_RGBA);
    TextureInfo& info = active->textures[active->boundTexture];
    if (level == 0) {
        info.format = base;
        info.width = width;
        info.height = height;
        finishReads(info, false);
        info.luminance.clear();
        if (base == GL_LUMINANCE) {
            // The level gets its full size now, because finishReads writes into it by index and
            // glCopyTexSubImage2D takes an empty one to mean that nothing is kept.
            info.luminance.assign(static_cast<size_t>(width) * height, 0);
            startRead(info, 0, 0, x, y, width, height);
        }
    }
    // The texture itself is copied within WebGL. The read started above is a second copy of the
    // same pixels, for the program's own use.
    emscripten_glCopyTexImage2D(GL_TEXTURE_2D, level, base, x, y, width, height, border);
}

void glCopyTexSubImage2D(GLenum, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
    flush();
    prepare();
    TextureInfo& info = active->textures[active->boundTexture];
    // Only a texture whose level 0 is kept needs the pixels read back as well. For the others the
    // copy stays wholly within WebGL.
    if (level == 0 && info.format == GL_LUMINANCE && !info.luminance.empty())
        startRead(info, xOffset, yOffset, x, y, width, height);
    emscripten_glCopyTexSubImage2D(GL_TEXTURE_2D, level, xOffset, yOffset, x, y, width, height);
}

void glGetTexImage(GLenum, GLint level, GLenum format, GLenum, GLvoid* pixels) {
    TextureInfo& info = active->textures[active->boundTexture];
    // Nothing but level 0 as LUMINANCE can be given, and for any other request the caller's memory
    // is left untouched.
    if (level != 0 || format != GL_LUMINANCE) return;
    flush();
    // The one place where the pending reads are taken. After it the kept level is up to date, and
    // asking again without new copies costs no more waiting.
    finishReads(info, true);
    if (info.luminance.empty()) return;
    const size_t stride = rowStride(info.width, 1, active->pixels.packAlignment);
    // Rows start at multiples of the scene's pack alignment: with a width of 5 and an alignment of
    // 4, they lie 8 bytes apart. The bytes between them are not written.
    for (int row = 0; row < info.height; ++row)
        std::memcpy(static_cast<unsigned char*>(pixels) + row * stride,
                    &info.luminance[static_cast<size_t>(row) * info.width], info.width);
}

// Read-backs.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum,
                  GLvoid* pixels) {
    if (width <= 0 || height <= 0) return;
    // Waits for all the drawing so far, unlike startRead, since the caller needs the pixels when
    // this returns. Pixels are read as RGBA and the wanted channels picked out below.
    const std::vector<unsigned char> rgba = readRgba(x, y, width, height);
    const int channels = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    const size_t stride = rowStride(width, channels, active->pixels.packAlignment);
    unsigned char* out = static_cast<unsigned char*>(pixels);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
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

// Raster positions, bitmaps and pixels.
void glRasterPos2f(GLfloat x, GLfloat y) {
    const float object[4] = {x, y, 0, 1};
    windowOf(object, active->state.rasterWindow);
    // The colour is fixed together with the position, as in GL: a glColor call after this does not
    // change the bitmaps drawn from here.
    std::memcpy(active->state.rasterColour, active->state.colour, sizeof active->state.colour);
}
void glRasterPos2i(GLint x, GLint y) {
    glRasterPos2f(static_cast<GLfloat>(x), static_cast<GLfloat>(y));
}

void glBitmap(GLsizei width, GLsizei height, GLfloat xOrigin, GLfloat yOrigin, GLfloat xMove,
              GLfloat yMove, const GLubyte* bitmap) {
    BitmapCall call{width, height, xOrigin, yOrigin, xMove, yMove, 0};
    if (width > 0 && height > 0 && bitmap) {
        // One byte of alpha for each bit, rows bottom first as given.
        const size_t stride = rowStride((width + 7) / 8, 1, active->pixels.unpackAlignment);
        std::vector<unsigned char> alpha(static_cast<size_t>(width) * height);
        // The highest bit of a byte is the leftmost pixel: column 10 is in byte 1, shifted by 7 -
        // 2 = 5. A set bit becomes 255 and a clear one 0, on either side of the 0.5 that the
        // bitmapMask shader tests against.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                alpha[static_cast<size_t>(row) * width + column] =
                    (bitmap[row * stride + column / 8] >> (7 - column % 8)) & 1 ? 255 : 0;
        // Another texture is about to be bound, so the triangles that wait for the scene's own
        // texture go first.
        flush();
        prepare();
        emscripten_glGenTextures(1, &call.texture);
        emscripten_glBindTexture(GL_TEXTURE_2D, call.texture);
        emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA,
                                GL_UNSIGNED_BYTE, alpha.data());
        emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, active->pixels.unpackAlignment);
        // The default filter expects mipmaps, and a texture without them samples as black in
        // WebGL. Nearest also keeps the mask's edges hard.
        emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Puts the scene's texture back behind glBindTexture, whose early return trusts that
        // boundTexture is what WebGL has bound.
        emscripten_glBindTexture(GL_TEXTURE_2D, active->boundTexture);
    }
    // While a list is compiled the glyph is recorded and not drawn, and its texture passes to the
    // list. Only bitmaps are recorded: other gl calls made meanwhile take effect at once.
    if (active->compilingList) {
        active->compiled.push_back(call);
        return;
    }
    runBitmap(call);
    // The glyph has been drawn by now, as drawWindowRectangle does not leave its rectangle
    // waiting, so its texture can go.
    if (call.texture) emscripten_glDeleteTextures(1, &call.texture);
}

void glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return;
    flush();
    // RGB and RGBA are uploaded as they are. Any other format becomes LUMINANCE, so a single
    // channel is drawn as grey.
    const GLenum base = format == GL_RGB || format == GL_RGBA ? format : GL_LUMINANCE;
    emscripten_glBindTexture(GL_TEXTURE_2D, active->scratchTexture);
    uploadScratch(static_cast<const unsigned char*>(pixels), width, height, format, base, type);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The image starts at the raster position without rounding, and unlike glBitmap it leaves that
    // position where it was.
    const float* r = active->state.rasterWindow;
    drawWindowRectangle(r[0], r[1], r[0] + width * active->state.zoomX,
                        r[1] + height * active->state.zoomY, r[2], active->scratchTexture,
                        replacePixels, active->state.rasterColour);
}

// Display lists: what a font's glyphs hold, a glBitmap each.
GLuint glGenLists(GLsizei range) {
    const GLuint base = active->nextList;
    // The names follow each other, which glCallLists needs to reach a glyph by adding its
    // character code. Each name gets an empty list at once, so glIsList knows it before it is
    // compiled.
    active->nextList += static_cast<GLuint>(range);
    for (GLsizei i = 0; i < range; ++i) active->lists[base + i];
    return base;
}

GLboolean glIsList(GLuint list) { return active->lists.count(list) ? GL_TRUE : GL_FALSE; }

void glNewList(GLuint list, GLenum) {
    // Recording goes to `compiled`, and the old contents of the list stay in use until glEndList
    // replaces them.
    active->compilingList = list;
    active->compiled.clear();
}

void glEndList(void) {
    if (!active->compilingList) return;
    std::vector<BitmapCall>& calls = active->lists[active->compilingList];
    // The old glyphs' textures belong to this list alone, so they are deleted before their names
    // are overwritten. The new ones pass over with the copy that follows.
    for (const BitmapCall& old : calls)
        if (old.texture) emscripten_glDeleteTextures(1, &old.texture);
    calls = active->compiled;
    active->compiled.clear();
    active->compilingList = 0;
}

void glDeleteLists(GLuint list, GLsizei range) {
    for (GLsizei i = 0; i < range; ++i) {
        auto found = active->lists.find(list + i);
        // Names in the range that have no list are passed over, as GL does.
        if (found == active->lists.end()) continue;
        for (const BitmapCall& call : found->second)
            if (call.texture) emscripten_glDeleteTextures(1, &call.texture);
        active->lists.erase(found);
    }
}

void glListBase(GLuint base) { active->state.listBase = base; }

void glCallList(GLuint list) {
    auto found = active->lists.find(list);
    if (found == active->lists.end()) return;
    // Each glyph starts where the one before it left the raster position.
    for (const BitmapCall& call : found->second) runBitmap(call);
}

void glCallLists(GLsizei count, GLenum type, const GLvoid* lists) {
    // Lists are named by the bytes of a string: with a list base of 1000, the letter A, code 65,
    // calls list 1065. Other types of names are ignored.
    if (type != GL_UNSIGNED_BYTE) return;
    const GLubyte* names = static_cast<const GLubyte*>(lists);
    for (GLsizei i = 0; i < count; ++i) glCallList(active->state.listBase + names[i]);
}

// GLU.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble nearZ, GLdouble farZ) {
    // Half the field of view in radians is fovy * pi / 360. With 90 degrees and a near distance of
    // 1, the tangent of 45 degrees gives a top of 1, and the aspect then widens it to left and
    // right.
    const double top = nearZ * std::tan(fovy * M_PI / 360.0);
    glFrustum(-top * aspect, top * aspect, -top, top, nearZ, farZ);
}

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    glOrtho(left, right, bottom, top, -1, 1);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY,
               GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    double f[3] = {centreX - eyeX, centreY - eyeY, centreZ - eyeZ};
    double up[3] = {upX, upY, upZ};
    auto normalise = [](double v[3]) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A vector of length zero is left as it is, which avoids dividing by zero.
        if (length > 0)
            for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    auto cross = [](const double a[3], const double b[3], double r[3]) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(f);
    double s[3], u[3];
    // s points to the viewer's right and u up. u is worked out again from s and f, because the up
    // vector given need not be at right angles to the view. An up vector parallel to the view
    // gives no right direction at all, so it must not be.
    cross(f, up, s);
    normalise(s);
    cross(s, f, u);
    // The rows of the rotation are s, u and -f, written column by column, since the eye looks
    // along -z.
    const double m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0,
                          s[2], u[2], -f[2], 0, 0,    0,    0,     1};
    // The rotation is multiplied in first and the translation second, so a vertex is first moved
    // relative to the eye and then turned. With the eye at z = 5 looking at the origin, the origin
    // ends at z = -5.
    glMultMatrixd(m);
    glTranslatef(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY),
                 static_cast<GLfloat>(-eyeZ));
}

// Level 0 as given, the rest made by WebGL from it.
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
    // Goes through glTexImage2D for its conversion and records, and has to come before the
    // mipmaps, which WebGL makes from the level 0 that is there. The image is not scaled to a
    // power of two, as WebGL 2 does not need that.
    glTexImage2D(target, 0, components, width, height, 0, format, type, data);
    emscripten_glGenerateMipmap(GL_TEXTURE_2D);
    return 0;
}

}  // extern "C"
