/*
 * Builds an OpenGL context on an off-screen EGL pbuffer and reads its pixels back. The constructor
 * goes from display to config, surface and context, returning at the first failure with ok_ still
 * false. Handles are stored as they are made, so the destructor can release a half-built object.
 */
#include "support/headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstddef>

namespace {
// Set once EGL initialises and not cleared again, even if a later step fails or the object is
// destroyed.
bool displaySetUp = false;
}  // namespace

bool HeadlessGl::displayInThisProcess() { return displaySetUp; }

HeadlessGl::HeadlessGl(int width, int height) : width_(width), height_(height) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return;
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return;
    displaySetUp = true;
    display_ = display;

    // The sizes are minimums: EGL may choose a config with more bits.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       16,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
        return;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) return;
    surface_ = surface;
    // EGL's default API is OpenGL ES, so desktop OpenGL must be bound before eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) return;
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return;
    context_ = context;
    ok_ = eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

HeadlessGl::~HeadlessGl() {
    if (!display_) return;
    // Unbinds first, because EGL defers destroying a context or surface while it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
    // The display stays initialised: Mesa shares it between contexts.
}

std::vector<unsigned char> HeadlessGl::readPixels() const {
    std::vector<unsigned char> pixels(static_cast<size_t>(width_) * height_ * 3);
    // With GL's default alignment of 4, a 5-pixel row of 15 bytes would be padded to 16 and
    // overrun the tightly packed buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
