// What the files of the browser's backend share: the fixed-function OpenGL
// over WebGL 2 that each GL context owns, and the canvas that stands for
// every window.
#ifndef GLIMMORA_PLATFORM_WEB_WEB_INTERNAL_H
#define GLIMMORA_PLATFORM_WEB_WEB_INTERNAL_H

#include <windows.h>

namespace platform {

// The OpenGL 1.1 state of one context (gl_context_state.h, which names the
// layer's files by the areas of the GL they hold).
struct FixedFunction;

// A context's state for a drawing buffer of the given size, its WebGL
// context current.
FixedFunction* createFixedFunction(int width, int height);
void destroyFixedFunction(FixedFunction* state);
// The state the OpenGL calls work on from now; null for none.
void makeFixedFunctionCurrent(FixedFunction* state);
// Sends what is still waiting to WebGL, as a frame is presented.
void finishFixedFunctionFrame();
// Draw calls sent to WebGL since the state was made.
int fixedFunctionDrawCalls();

// The CSS selector of the page's canvas.
const char* const canvasSelector = "#canvas";

}  // namespace platform

#endif
