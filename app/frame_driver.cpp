#include "app/frame_driver.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/gl_window.h"
#include "app/text_overlay.h"
#include "assets/snapshot.h"
#include "render/kaleidoscope.h"

namespace {

// Each window of several has its own context, made current before it is
// drawn; one window's context stays current throughout.
void makeCurrentOfSeveral(GlWindow& window, size_t count) {
    if (count > 1) wglMakeCurrent(window.deviceContext, window.glContext);
}

}  // namespace

DWORD frameDelayMs(const GlWindow& window) {
    // A window without a scene still paces itself, at a new scene's first delay.
    if (!window.scene) return initialFrameDelayMs;
    return static_cast<DWORD>(window.scene->frameDelayMs);
}

namespace {

// One turn of the loop; after a frame, `delay` is the shortest of the delays
// of the windows drawn in it. Those are taken as they were drawn: a window
// may count as hidden at once after its frame (a layer surface waits for the
// compositor's call for the next), and its scene's pace still holds.
FrameTurn turnWithDelay(const std::vector<GlWindow*>& windows, const FrameHost& host,
                        DWORD& delay) {
    if (windows.size() == 1) {
        GlWindow& window = *windows.front();
        const FrameTurn turn = runFrameTurn(window, host);
        if (turn == FrameTurn::drew) delay = frameDelayMs(window);
        return turn;
    }
    if (dispatchWaitingMessages(host.messagesOf)) {
        for (GlWindow* window : windows) {
            makeCurrentOfSeveral(*window, windows.size());
            finishSnapshots(*window);
        }
        return FrameTurn::quit;
    }
    if (host.ended && host.ended(*windows.front(), host.context)) return FrameTurn::hostEnded;
    FrameTurn turn = FrameTurn::hidden;
    for (GlWindow* window : windows) {
        if (!window->visible) continue;
        makeCurrentOfSeveral(*window, windows.size());
        if (host.beforeFrame) host.beforeFrame(*window, host.context);
        presentFrame(*window);
        const DWORD own = frameDelayMs(*window);
        delay = turn == FrameTurn::drew ? std::min(delay, own) : own;
        turn = FrameTurn::drew;
    }
    return turn;
}

}  // namespace

FrameLoopEnd runFrameLoop(GlWindow& window, const FrameHost& host) {
    return runFrameLoop(std::vector<GlWindow*>{&window}, host);
}

FrameLoopEnd runFrameLoop(const std::vector<GlWindow*>& windows, const FrameHost& host) {
    for (;;) {
        DWORD delay = initialFrameDelayMs;
        switch (turnWithDelay(windows, host, delay)) {
        case FrameTurn::quit:
            return FrameLoopEnd::quit;
        case FrameTurn::hostEnded:
            return FrameLoopEnd::hostEnded;
        case FrameTurn::drew:
            Sleep(delay);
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
    if (host.beforeFrame) host.beforeFrame(window, host.context);
    presentFrame(window);
    return FrameTurn::drew;
}

FrameTurn runFrameTurn(const std::vector<GlWindow*>& windows, const FrameHost& host,
                       DWORD* delayMs) {
    DWORD delay = initialFrameDelayMs;
    const FrameTurn turn = turnWithDelay(windows, host, delay);
    if (delayMs && turn == FrameTurn::drew) *delayMs = delay;
    return turn;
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
    if (showStats && overlayFont) drawStatistics(*window.scene, overlayFont, window.statisticsLine);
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
    Sleep(frameDelayMs(window));
}

void finishSnapshots(GlWindow& window) {
    // A minimised window has no frame to give.
    if (window.snapshotsRequested > 0 && window.visible) presentFrame(window);
    window.snapshotsRequested = 0;
}
