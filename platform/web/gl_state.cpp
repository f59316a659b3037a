// The switches and settings of the fragments (glEnable, blending, depth,
// culling, viewport, scissor, colour mask, clearing) and their attribute
// stack.
#include <windows.h>

#include <GL/gl.h>

#include <cstring>

#include "platform/web/gl_context_state.h"
#include "platform/web/webgl_calls.h"

using namespace platform::gl;

namespace {

void setCapability(GLenum capability, bool on) {
    // Vertices given so far are sent before the browser's switch is thrown, so that they are drawn
    // under the setting it had when they were given.
    flushVertices();
    prepare();
    if (on)
        emscripten_glEnable(capability);
    else
        emscripten_glDisable(capability);
}

}  // namespace

namespace platform::gl {

// Sends the recorded state to the browser without comparing it with what is set there. It does not
// flush, so the caller has to do that while the old settings still stand. Texturing and the clip
// planes are not among the calls, as they live only in the record.
void applyWholeState() {
    const ServerState& s = active->state;
    // These are the browser's calls directly; going through setCapability would add a flush and a
    // prepare for each switch.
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

}  // namespace platform::gl

extern "C" {

void glEnable(GLenum capability) {
    switch (capability) {
    case GL_TEXTURE_2D:
        // WebGL has no switch for fixed-function texturing, so only the record changes. The flush
        // comes before the flag turns, and a repeated enable leaves the waiting vertices together.
        if (!active->state.texture2d) flushVertices();
        active->state.texture2d = true;
        break;
    case GL_CLIP_PLANE0:
    case GL_CLIP_PLANE1:
        // The distance from GL_CLIP_PLANE0 is the index, 0 or 1. Higher planes have no case and
        // fall to the default.
        active->state.clipPlane[capability - GL_CLIP_PLANE0] = true;
        break;
    case GL_BLEND:
        // The record is set along with the browser's switch, because glIsEnabled answers from it
        // and glPushAttrib saves it.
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
        // As in glEnable, only a real change of the flag costs a flush.
        if (active->state.texture2d) flushVertices();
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
        // A capability the record does not hold reads as off, even after a glEnable of it, which
        // ignored it.
        return GL_FALSE;
    }
}

void glBlendFunc(GLenum source, GLenum destination) {
    // Setting the same pair again returns before the flush, so primitives with equal blending can
    // stay in one batch.
    if (source == active->state.blendSource && destination == active->state.blendDestination)
        return;
    flushVertices();
    active->state.blendSource = source;
    active->state.blendDestination = destination;
    emscripten_glBlendFunc(source, destination);
}

void glDepthFunc(GLenum function) {
    flushVertices();
    active->state.depthFunction = function;
    emscripten_glDepthFunc(function);
}

void glCullFace(GLenum mode) {
    flushVertices();
    active->state.cullMode = mode;
    emscripten_glCullFace(mode);
}

void glFrontFace(GLenum mode) {
    if (mode == active->state.frontFace) return;
    // Only culled triangles care which way they turn; switching culling on
    // sends the waiting ones first.
    if (active->state.cullFace) flushVertices();
    active->state.frontFace = mode;
    emscripten_glFrontFace(mode);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    const float c[4] = {red, green, blue, alpha};
    // No flush is needed, as the clear colour and clear depth act only on glClear, which sends the
    // waiting vertices itself.
    std::memcpy(active->state.clearColour, c, sizeof c);
    emscripten_glClearColor(red, green, blue, alpha);
}

void glClearDepth(GLclampd depth) {
    // The browser's call takes a float, and the narrowed value is the one recorded, so
    // applyWholeState later sends exactly the same depth.
    active->state.clearDepth = static_cast<float>(depth);
    emscripten_glClearDepthf(active->state.clearDepth);
}

void glClear(GLbitfield mask) {
    // Vertices given before the clear must reach the framebuffer first, or they would be drawn on
    // top of the cleared picture.
    flushVertices();
    // Only the three buffers WebGL knows are passed on; another bit, such as the accumulation
    // buffer's, would make it reject the whole clear.
    emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // Waiting vertices belong to the old viewport. The recorded copy is more than a saved setting:
    // windowOf and drawWindowRectangle compute their pixels from it.
    flushVertices();
    const GLint v[4] = {x, y, width, height};
    std::memcpy(active->state.viewport, v, sizeof v);
    emscripten_glViewport(x, y, width, height);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    flushVertices();
    const GLint s[4] = {x, y, width, height};
    std::memcpy(active->state.scissor, s, sizeof s);
    emscripten_glScissor(x, y, width, height);
}

void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    // Vertices still waiting were given under the old mask and have to be written with it.
    flushVertices();
    const GLboolean m[4] = {red, green, blue, alpha};
    std::memcpy(active->state.colourMask, m, sizeof m);
    emscripten_glColorMask(red, green, blue, alpha);
}

// These four are accepted and leave no trace in the state, so there is nothing of theirs for
// glPopAttrib to restore.
void glHint(GLenum, GLenum) {}
void glDrawBuffer(GLenum) {}
void glReadBuffer(GLenum) {}
void glShadeModel(GLenum) {}

// The mask is ignored and the whole state is copied, so a pop also brings back things such as the
// current colour, raster position and matrix mode. The bound texture and pixel store settings lie
// outside that state and are not restored.
void glPushAttrib(GLbitfield) { active->attribStack.push_back(active->state); }

void glPopAttrib(void) {
    // A pop without a matching push does nothing.
    if (active->attribStack.empty()) return;
    // The order matters: flush under the old settings, then replace the record, then send it,
    // since applyWholeState reads the record just restored.
    flushVertices();
    active->state = active->attribStack.back();
    active->attribStack.pop_back();
    applyWholeState();
}

}  // extern "C"
