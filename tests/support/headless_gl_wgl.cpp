// The tests' GL context on Windows: a borderless window of the requested size
// with a double-buffered RGBA pixel format and 16 depth bits, the same kind of
// drawable the program's own window gets, so the unit tests draw and read back
// exactly as they do on Linux.
#include "support/headless_gl.h"

#include <windows.h>
#include <GL/gl.h>

namespace {

const char testWindowClass[] = "GlimmoraTestGl";

bool registerTestWindowClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = testWindowClass;
    registered = RegisterClassExA(&windowClass) != 0;
    return registered;
}

PIXELFORMATDESCRIPTOR testPixelFormat() {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.cDepthBits = 16;
    format.iLayerType = PFD_MAIN_PLANE;
    return format;
}

}  // namespace

// WGL keeps nothing of a context's past beyond the context itself.
bool HeadlessGl::displayInThisProcess() { return false; }

HeadlessGl::HeadlessGl(int width, int height) : width_(width), height_(height) {
    if (!registerTestWindowClass()) return;
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW, testWindowClass, "Glimmora tests", WS_POPUP, 0, 0, width,
                        height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) return;
    display_ = window;
    HDC deviceContext = GetDC(window);
    if (!deviceContext) return;
    surface_ = deviceContext;
    const PIXELFORMATDESCRIPTOR format = testPixelFormat();
    const int chosen = ChoosePixelFormat(deviceContext, &format);
    if (chosen == 0 || !SetPixelFormat(deviceContext, chosen, &format)) return;
    HGLRC context = wglCreateContext(deviceContext);
    if (!context) return;
    context_ = context;
    ok_ = wglMakeCurrent(deviceContext, context) == TRUE;
}

HeadlessGl::~HeadlessGl() {
    HWND window = static_cast<HWND>(display_);
    if (!window) return;
    wglMakeCurrent(nullptr, nullptr);
    if (context_) wglDeleteContext(static_cast<HGLRC>(context_));
    if (surface_) ReleaseDC(window, static_cast<HDC>(surface_));
    DestroyWindow(window);
}

std::vector<unsigned char> HeadlessGl::readPixels() const {
    std::vector<unsigned char> pixels(static_cast<size_t>(width_) * height_ * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
