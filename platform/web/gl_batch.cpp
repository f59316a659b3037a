// The programs the fragments are drawn with, one for each TextureMode, and
// the batch of triangles that goes to WebGL in one draw call when the rule
// of gl_context_state.h says.
#include <windows.h>

#include <GL/gl.h>
#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/web/gl_context_state.h"
#include "platform/web/webgl_calls.h"

using namespace platform::gl;

namespace {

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

TextureMode modeForBoundTexture() {
    if (!active->state.texture2d || active->boundTexture == 0) return untextured;
    auto found = active->textures.find(active->boundTexture);
    if (found == active->textures.end()) return untextured;
    return found->second.format == GL_ALPHA ? modulateAlpha : modulate;
}

}  // namespace

namespace platform::gl {

void prepare() {
    if (active->ready) return;
    active->ready = true;
    const GLuint vertex = compileShader(vertexShader, vertexSource);
    for (int mode = 0; mode < textureModes; ++mode) {
        const std::string source =
            "#version 300 es\nconst int mode = " + std::to_string(mode) + ";" + fragmentSource;
        const GLuint program = emscripten_glCreateProgram();
        emscripten_glAttachShader(program, vertex);
        emscripten_glAttachShader(program, compileShader(fragmentShader, source.c_str()));
        const char* names[] = {"clipPosition", "texCoord", "colour"};
        for (GLuint i = 0; i < 3; ++i) emscripten_glBindAttribLocation(program, i, names[i]);
        emscripten_glLinkProgram(program);
        emscripten_glUseProgram(program);
        emscripten_glUniform1i(emscripten_glGetUniformLocation(program, "image"), 0);
        active->programs[mode] = program;
    }
    active->program = active->programs[untextured];
    emscripten_glUseProgram(active->program);
    GLuint vertexArrayObject = 0;
    emscripten_glGenVertexArrays(1, &vertexArrayObject);
    emscripten_glBindVertexArray(vertexArrayObject);
    emscripten_glGenBuffers(1, &active->buffer);
    emscripten_glBindBuffer(arrayBuffer, active->buffer);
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
    emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 4);
    char renderer[256] = {};
    readBrowserRenderer(renderer, sizeof renderer);
    active->renderer = renderer;
}

void drawBatch(TextureMode mode) {
    if (active->batch.empty()) return;
    prepare();
    if (active->program != active->programs[mode]) {
        active->program = active->programs[mode];
        emscripten_glUseProgram(active->program);
    }
    emscripten_glBufferData(arrayBuffer, static_cast<long>(active->batch.size() * sizeof(Vertex)),
                            active->batch.data(), streamDraw);
    emscripten_glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(active->batch.size()));
    ++active->drawCalls;
    active->batch.clear();
}

// Sends the waiting triangles before a change that their fragments depend on.
void flushVertices() { drawBatch(modeForBoundTexture()); }

}  // namespace platform::gl
