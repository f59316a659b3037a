// Device contexts, pixel formats and WGL contexts over the window kinds.
// Each window owns one device context (every class behaves as CS_OWNDC). A
// pixel format number indexes the formats ChoosePixelFormat has handed out.
#include <algorithm>
#include <vector>

#include "platform/common/window_record.h"

namespace {

struct ContextRegistry {
    std::vector<GlFormat> chosenFormats;
    std::vector<HGLRC> liveContexts;
    HGLRC current = nullptr;
};

ContextRegistry& registry() {
    static ContextRegistry single;
    return single;
}

bool isLiveContext(HGLRC context) {
    auto& contexts = registry().liveContexts;
    return context && std::find(contexts.begin(), contexts.end(), context) != contexts.end();
}

bool isUsableDeviceContext(HDC deviceContext) {
    return deviceContext && platform::isLiveWindow(deviceContext->window);
}

}  // namespace

GlFormat platform::formatAskedFor(const PIXELFORMATDESCRIPTOR& wanted) {
    GlFormat format;
    format.doubleBuffer = (wanted.dwFlags & PFD_DOUBLEBUFFER) != 0;
    format.stereo = (wanted.dwFlags & PFD_STEREO) != 0;
    format.colorBits = wanted.cColorBits <= 16 ? 16 : 32;
    format.depthBits = wanted.cDepthBits == 0 ? 0 : (wanted.cDepthBits <= 16 ? 16 : 24);
    return format;
}

HDC GetDC(HWND window) { return platform::isLiveWindow(window) ? &window->deviceContext : nullptr; }

int ReleaseDC(HWND window, HDC deviceContext) {
    // A window's own device context stays with it until it is destroyed.
    return platform::isLiveWindow(window) && deviceContext == &window->deviceContext ? 1 : 0;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (!isUsableDeviceContext(deviceContext) || !descriptor) return 0;
    if (!(descriptor->dwFlags & PFD_SUPPORT_OPENGL) || descriptor->iPixelType != PFD_TYPE_RGBA)
        return 0;  // only RGBA formats for OpenGL exist here
    GlFormat format = deviceContext->window->kind->closestFormat(*descriptor);
    auto& formats = registry().chosenFormats;
    auto known = std::find(formats.begin(), formats.end(), format);
    if (known == formats.end()) known = formats.insert(formats.end(), format);
    return static_cast<int>(known - formats.begin()) + 1;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    auto& formats = registry().chosenFormats;
    if (!isUsableDeviceContext(deviceContext) || format < 1 ||
        format > static_cast<int>(formats.size()))
        return FALSE;
    HWND window = deviceContext->window;
    if (window->pixelFormat != 0) return window->pixelFormat == format ? TRUE : FALSE;
    if (!window->kind->applyFormat(window, formats[format - 1])) return FALSE;
    window->pixelFormat = format;
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext) {
    if (!isUsableDeviceContext(deviceContext)) return FALSE;
    deviceContext->window->kind->swapBuffers(deviceContext->window);
    return TRUE;
}

// Unlike some GL libraries' own, a new WGL context is not made current.
HGLRC wglCreateContext(HDC deviceContext) {
    if (!isUsableDeviceContext(deviceContext) || deviceContext->window->pixelFormat == 0)
        return nullptr;
    HWND window = deviceContext->window;
    void* made = window->kind->createContext(window);
    if (!made) return nullptr;
    HGLRC context = new HGLRC__{window, window->kind, made};
    registry().liveContexts.push_back(context);
    return context;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC context) {
    if (!context) {
        platform::releaseCurrentContext();
        registry().current = nullptr;
        return TRUE;
    }
    if (!isUsableDeviceContext(deviceContext) || !isLiveContext(context)) return FALSE;
    HWND window = deviceContext->window;
    if (!window->kind->makeCurrent(window, context->handle)) return FALSE;
    registry().current = context;
    return TRUE;
}

// As on Windows, a context current when it is deleted is made not current
// first.
BOOL wglDeleteContext(HGLRC context) {
    if (!isLiveContext(context)) return FALSE;
    if (registry().current == context) wglMakeCurrent(nullptr, nullptr);
    auto& contexts = registry().liveContexts;
    contexts.erase(std::find(contexts.begin(), contexts.end(), context));
    context->kind->deleteContext(context->handle);
    delete context;
    return TRUE;
}
