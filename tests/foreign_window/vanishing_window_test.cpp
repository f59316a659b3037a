// Windows drawn into an X window another client made, when that client
// destroys the window between two frames, as a screen-saver host does at
// any moment. The GL driver learns a drawable's size by asking the X server
// when a frame begins after a swap and when a context is made current; asked
// about a window that is gone, it takes a size it never set. Needs an X
// server (run_on_xvfb.sh starts one).
#include <gtest/gtest.h>

#include <windows.h>

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

int destroyMessages = 0;

LRESULT CALLBACK recordDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) ++destroyMessages;
    return DefWindowProcA(window, message, wParam, lParam);
}

// A host: its own connection to the X server, and a mapped window on it.
class HostWindow {
public:
    HostWindow(int width, int height) : display(XOpenDisplay(nullptr)) {
        if (!display) return;
        id = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0,
                                 BlackPixel(display, DefaultScreen(display)));
        XMapWindow(display, id);
        XSync(display, False);
    }
    ~HostWindow() {
        if (display) XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool open() const { return display && id; }
    HWND handle() const { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(id)); }
    void resize(int width, int height) {
        XResizeWindow(display, id, width, height);
        XSync(display, False);
    }
    // Done by the time this returns: the server has destroyed it.
    void destroy() {
        XDestroyWindow(display, id);
        XSync(display, False);
    }

private:
    Display* display;
    Window id = 0;
};

const float red[4] = {1, 0, 0, 1};
const float green[4] = {0, 1, 0, 1};

class VanishingWindow : public ::testing::Test {
protected:
    // An X server resets when its last client leaves, and refuses clients
    // while it does: one connection stays for the whole run.
    static void SetUpTestSuite() {
        if (getenv("DISPLAY")) serverKeeper = XOpenDisplay(nullptr);
    }
    static void TearDownTestSuite() {
        if (serverKeeper) XCloseDisplay(serverKeeper);
        serverKeeper = nullptr;
    }
    static Display* serverKeeper;

    static constexpr int width = 64;
    static constexpr int height = 48;
    const char* className = "VanishingWindowTest";

    void SetUp() override {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
        destroyMessages = 0;
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = recordDestroy;
        windowClass.lpszClassName = className;
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        ASSERT_TRUE(host.open());
        window = CreateWindowExA(0, className, "", WS_CHILD, 0, 0, width, height, host.handle(),
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        deviceContext = GetDC(window);
        PIXELFORMATDESCRIPTOR descriptor = {};
        descriptor.nSize = sizeof(descriptor);
        descriptor.nVersion = 1;
        descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        descriptor.iPixelType = PFD_TYPE_RGBA;
        descriptor.cColorBits = 24;
        descriptor.cDepthBits = 16;
        const int format = ChoosePixelFormat(deviceContext, &descriptor);
        ASSERT_TRUE(SetPixelFormat(deviceContext, format, &descriptor));
        context = wglCreateContext(deviceContext);
        ASSERT_NE(context, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
    }

    void TearDown() override {
        if (!getenv("DISPLAY")) return;
        wglMakeCurrent(nullptr, nullptr);
        if (context) wglDeleteContext(context);
        if (IsWindow(window)) DestroyWindow(window);
        MSG leftover;
        while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA(className, nullptr);
    }

    // Clears the whole drawable to the colour and reads one pixel back (the
    // centre of the window as made, unless told).
    static std::vector<GLubyte> clearAndRead(const float* colour, int x = width / 2,
                                             int y = height / 2) {
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<GLubyte> pixel = {7, 7, 7, 7};  // what no clear leaves
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    HostWindow host{width, height};
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
};

Display* VanishingWindow::serverKeeper = nullptr;

TEST_F(VanishingWindow, AFrameBegunAfterTheHostDestroyedItDrawsAtTheSizeTheWindowHad) {
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    EXPECT_EQ(clearAndRead(green), (std::vector<GLubyte>{0, 255, 0, 255}));
    ASSERT_TRUE(SwapBuffers(deviceContext));

    host.destroy();
    // The frame the program is already drawing when its window goes.
    EXPECT_EQ(clearAndRead(red), (std::vector<GLubyte>{255, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Its swap goes nowhere; from then on nothing asks the driver about the
    // window, and the next look at the messages destroys the window.
    EXPECT_TRUE(SwapBuffers(deviceContext));
    EXPECT_FALSE(wglMakeCurrent(deviceContext, context));
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(destroyMessages, 1);
}

TEST_F(VanishingWindow, AContextIsNotMadeCurrentOnAWindowThatHasGone) {
    host.destroy();
    EXPECT_FALSE(wglMakeCurrent(deviceContext, context));
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(VanishingWindow, TheFrameAfterASwapTakesTheSizeTheHostGaveTheWindow) {
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    clearAndRead(green);
    ASSERT_TRUE(SwapBuffers(deviceContext));
    host.resize(2 * width, 2 * height);
    clearAndRead(green);
    ASSERT_TRUE(SwapBuffers(deviceContext));

    EXPECT_EQ(clearAndRead(red, 2 * width - 2, 2 * height - 2),
              (std::vector<GLubyte>{255, 0, 0, 255}));
}

// Errors of requests that no vanished window explains. Xlib has one error
// handler per process: the layer's stands in front of the one that was there
// when SDL's video opened, passes on every error that is none of its
// business, and takes one that a vanished window would explain as a reason
// to look at its windows, not as their end.
std::vector<int> errorsPassedOn;

int recordPassedOn(Display*, XErrorEvent* error) {
    errorsPassedOn.push_back(error->error_code);
    return 0;
}

class ErrorsWhileAWindowIsTakenOver : public VanishingWindow {
protected:
    // Installed before the window is made, so before SDL's video opens.
    void SetUp() override {
        errorsPassedOn.clear();
        before = XSetErrorHandler(recordPassedOn);
        VanishingWindow::SetUp();
    }
    void TearDown() override {
        VanishingWindow::TearDown();
        XSetErrorHandler(before);
    }

    XErrorHandler before = nullptr;
};

struct FailingRequest {
    const char* what;
    void (*make)(Display* display);
    std::vector<int> passedOn;
};

void askForAnAtomThatWasNeverMade(Display* display) {
    if (char* name = XGetAtomName(display, 0x1fffffff)) XFree(name);
}

void askAboutAWindowThatIsGone(Display* display) {
    const Window gone =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, gone);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, gone, &attributes);
}

TEST_F(ErrorsWhileAWindowIsTakenOver, GoOnToTheHandlerBeforeUnlessAVanishedWindowExplainsThem) {
    const FailingRequest cases[] = {
        {"an atom that was never made", askForAnAtomThatWasNeverMade, {BadAtom}},
        {"a window that is gone, not the one taken over", askAboutAWindowThatIsGone, {}},
    };
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    for (const FailingRequest& request : cases) {
        SCOPED_TRACE(request.what);
        errorsPassedOn.clear();
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        request.make(display);
        XSync(display, False);
        XCloseDisplay(display);
        EXPECT_EQ(errorsPassedOn, request.passedOn);
        // The window taken over is still there, and so is the layer's.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(destroyMessages, 0);
        EXPECT_EQ(clearAndRead(green), (std::vector<GLubyte>{0, 255, 0, 255}));
        EXPECT_TRUE(SwapBuffers(deviceContext));
    }
}

}  // namespace
