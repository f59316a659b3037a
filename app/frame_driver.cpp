#include "app/frame_driver.h"

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/text_overlay.h"
#include "assets/snapshot.h"
#include "render/kaleidoscope.h"

DWORD frameDelayMs() {
    // A window without a scene still paces itself, at a new scene's first delay.
    if (!currentWindow || !currentWindow->scene) return initialFrameDelayMs;
    return static_cast<DWORD>(currentWindow->scene->frameDelayMs);
}

FrameLoopEnd runFrameLoop(GlWindow& window, const FrameHost& host) {
    for (;;) {
        switch (runFrameTurn(window, host)) {
        case FrameTurn::quit:
            return FrameLoopEnd::quit;
        case FrameTurn::hostEnded:
            return FrameLoopEnd::hostEnded;
        case FrameTurn::drew:
            Sleep(frameDelayMs());
            break;
        case FrameTurn::hidden:
            WaitMessage();
            break;
        }
    }
}

FrameTurn runFrameTurn(GlWindow& window, const FrameHost& host) {
    if (dispatchWaitingMessages(host.messagesOf)) {
        finishSnapshots(window);
        return FrameTurn::quit;
    }
    if (host.ended && host.ended(window, host.context)) return FrameTurn::hostEnded;
    if (!window.visible) return FrameTurn::hidden;
    presentFrame(window);
    return FrameTurn::drew;
}

bool dispatchWaitingMessages(HWND messagesOf) {
    MSG message;
    while (PeekMessageA(&message, messagesOf, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return true;
        DispatchMessageA(&message);
    }
    return false;
}

void drawWindowContents(GlWindow& window) {
    if (!window.scene) return;
    window.scene->render(renderMirroredFlag);
    if (showStats && overlayFont) drawStatistics(*window.scene, overlayFont);
}

// Snapshots are read before the swap, since what the back buffer holds after
// it is up to the driver, and written after it, so the frame shows first.
void presentFrame(GlWindow& window) {
    SnapshotFrame snapshot;
    drawWindowContents(window);
    if (window.scene && window.snapshotsRequested > 0)
        snapshot.read(window.scene->width, window.scene->height);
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
