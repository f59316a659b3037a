// The contexts' states as the window's GL contexts make, switch and drop
// them, and the end of a frame's drawing.
#include <windows.h>

#include <GL/gl.h>

#include "platform/web/gl_context_state.h"
#include "platform/web/webgl_calls.h"

using namespace platform::gl;

namespace platform::gl {

FixedFunction* active = nullptr;

}  // namespace platform::gl

namespace platform {

FixedFunction* createFixedFunction(int width, int height) {
    FixedFunction* previous = active;
    FixedFunction* state = new FixedFunction();
    state->state.viewport[2] = state->state.scissor[2] = width;
    state->state.viewport[3] = state->state.scissor[3] = height;
    active = state;
    prepare();
    applyWholeState();
    applyPixelStore();
    active = previous;
    return state;
}

void destroyFixedFunction(FixedFunction* state) {
    if (active == state) active = nullptr;
    delete state;
}

void makeFixedFunctionCurrent(FixedFunction* state) { active = state; }

void finishFixedFunctionFrame() {
    if (active) flushVertices();
}

int fixedFunctionDrawCalls() { return active ? active->drawCalls : 0; }

}  // namespace platform

extern "C" {

void glFlush(void) {
    flushVertices();
    emscripten_glFlush();
}
void glFinish(void) { flushVertices(); }

}  // extern "C"
