// The WebGL 2 entry points the OpenGL layer draws with, and the WebGL 2
// names OpenGL 1.1's header does not have. The layer's own definitions of
// the OpenGL 1.1 names take those names, so WebGL is reached through these.
#ifndef GLIMMORA_PLATFORM_WEB_WEBGL_CALLS_H
#define GLIMMORA_PLATFORM_WEB_WEBGL_CALLS_H

#include <windows.h>

#include <GL/gl.h>

extern "C" {
void emscripten_glActiveTexture(GLenum texture);
void emscripten_glAttachShader(GLuint program, GLuint shader);
// Takes effect only when the program is next linked, so it has to come before
// emscripten_glLinkProgram.
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const char* name);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glBindTexture(GLenum target, GLuint texture);
void emscripten_glBindVertexArray(GLuint array);
void emscripten_glBlendFunc(GLenum source, GLenum destination);
// Replaces the buffer's whole store, with size counted in bytes; null data reserves the store
// without filling it from memory.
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
// WebGL has no quads or polygons, so such shapes must reach this call as triangles: a quad 0 1 2 3
// as 0 1 2 and 0 2 3, six vertices.
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void emscripten_glEnable(GLenum capability);
void emscripten_glEnableVertexAttribArray(GLuint index);
void emscripten_glFlush(void);
void emscripten_glFrontFace(GLenum mode);
void emscripten_glGenBuffers(GLsizei count, GLuint* buffers);
void emscripten_glGenTextures(GLsizei count, GLuint* textures);
void emscripten_glGenVertexArrays(GLsizei count, GLuint* arrays);
// Works on the texture bound to the active unit and derives the smaller levels from its base
// level, which must therefore be loaded first, as gluBuild2DMipmaps does.
void emscripten_glGenerateMipmap(GLenum target);
void emscripten_glGetBufferSubData(GLenum target, long offset, long size, void* data);
// Gives one recorded error and clears it, so a second call does not repeat the first answer.
GLenum emscripten_glGetError(void);
void emscripten_glGetIntegerv(GLenum name, GLint* values);
// Needs a linked program and gives -1 for a name that is not an active uniform; setting a uniform
// at -1 is silently ignored.
GLint emscripten_glGetUniformLocation(GLuint program, const char* name);
void emscripten_glLinkProgram(GLuint program);
// The setting stays for later transfers. At the default alignment of 4, a row of three RGB byte
// pixels (9 bytes) takes up 12.
void emscripten_glPixelStorei(GLenum name, GLint value);
// While a buffer is bound to pixelPackBuffer, pixels is a byte offset into that buffer and not an
// address.
void emscripten_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, void* pixels);
void emscripten_glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const char* const* sources,
                               const GLint* lengths);
// WebGL 2 wants an internal format that agrees with format and type, so the bare component counts
// 1 to 4 of OpenGL 1.1 do not pass here; border must be 0.
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                             GLsizei height, GLint border, GLenum format, GLenum type,
                             const void* pixels);
void emscripten_glTexParameteri(GLenum target, GLenum name, GLint value);
void emscripten_glTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset,
                                GLsizei width, GLsizei height, GLenum format, GLenum type,
                                const void* pixels);
// Sets the program in use. A sampler takes the unit's number, 0 for the first, not texture0.
void emscripten_glUniform1i(GLint location, GLint value);
void emscripten_glUseProgram(GLuint program);
// Remembers the buffer bound to arrayBuffer at this call, so bind it first; pointer is then a byte
// offset into it.
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                      GLsizei stride, const void* pointer);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
}

namespace platform::gl {

// WebGL 2 names that OpenGL 1.1's header does not have.
constexpr GLenum arrayBuffer = 0x8892;
constexpr GLenum streamDraw = 0x88E0;
constexpr GLenum vertexShader = 0x8B31;
constexpr GLenum fragmentShader = 0x8B30;
// Further units count up from here: unit 2 is texture0 + 2, or 0x84C2.
constexpr GLenum texture0 = 0x84C0;
constexpr GLenum pixelPackBuffer = 0x88EB;
constexpr GLenum streamRead = 0x88E1;

}  // namespace platform::gl

#endif
