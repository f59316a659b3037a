#include "app/main_loop.h"

#include <cstring>
#include <new>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/text_overlay.h"
#include "app/window_proc.h"
#include "assets/snapshot.h"
#include "render/kaleidoscope.h"

namespace {

const char* const errorCaption = "Error";
const UINT errorStyle = MB_OK | MB_ICONWARNING;

// The scene's tile field and the font's display lists live in the window's
// context, which is still current here; releasing them now keeps repeated
// toggles from piling up scenes and fonts.
void releaseWindowContents(GlWindow& window) {
    delete window.scene;
    window.scene = nullptr;
    delete overlayFont;
    overlayFont = nullptr;
}

DWORD frameDelayMs() {
    // A window without a scene still paces itself, at a new scene's first delay.
    if (!currentWindow || !currentWindow->scene) return initialFrameDelayMs;
    return static_cast<DWORD>(currentWindow->scene->frameDelayMs);
}

}  // namespace

bool registerWindowClass(const AppInstance& application) {
    WNDCLASSEXA windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = application.instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_APPWORKSPACE));
    windowClass.lpszClassName = application.className;
    if (!RegisterClassExA(&windowClass)) {
        MessageBoxA(nullptr, "RegisterClassEx Failed!", errorCaption, errorStyle);
        return false;
    }
    return true;
}

bool runWindowPass(GlWindow& window) {
    window.fullscreen = fullscreenMode;
    if (!createGlWindow(window)) {
        MessageBoxA(nullptr, "Error Creating OpenGL Window", errorCaption, errorStyle);
        keepRunning = 0;
        return false;
    }
    window.scene = new (std::nothrow)
        Kaleidoscope(requestedClientWidth(window), requestedClientHeight(window));
    overlayFont = new (std::nothrow) BitmapFont(overlayFaceName, overlayPoints, FW_NORMAL);
    runMessageLoop(window);
    releaseWindowContents(window);
    destroyGlWindow(window);
    return keepRunning != 0;
}

void runMessageLoop(GlWindow& window) {
    MSG message;
    for (;;) {
        if (PeekMessageA(&message, window.windowHandle, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                finishSnapshots(window);
                return;
            }
            DispatchMessageA(&message);
        } else if (window.visible) {
            drawFrame(window);
        } else {
            WaitMessage();
        }
    }
}

// Snapshots are read before the swap, since what the back buffer holds after
// it is up to the driver, and written after it, so the frame shows first.
void presentFrame(GlWindow& window) {
    SnapshotFrame snapshot;
    if (window.scene) {
        window.scene->render(renderMirroredFlag);
        if (showStats && overlayFont) drawStatistics(*window.scene, overlayFont);
        if (window.snapshotsRequested > 0) snapshot.read(window.scene->width, window.scene->height);
    }
    SwapBuffers(window.deviceContext);
    for (; window.snapshotsRequested > 0; --window.snapshotsRequested) snapshot.save();
}

void drawFrame(GlWindow& window) {
    presentFrame(window);
    Sleep(frameDelayMs());
}

void finishSnapshots(GlWindow& window) {
    // A minimised window has no frame to give.
    if (window.snapshotsRequested > 0 && window.visible) presentFrame(window);
    window.snapshotsRequested = 0;
}
