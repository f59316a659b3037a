// The frame driver every host of the scene runs on: one loop that empties
// the queue, draws while its window is visible and waits while it is not,
// and ends on WM_QUIT or on the host's own terms; and the drawing,
// presenting and pacing of one frame.
#ifndef GLIMMORA_APP_FRAME_DRIVER_H
#define GLIMMORA_APP_FRAME_DRIVER_H

#include <windows.h>

#include <vector>

struct GlWindow;

// What a host tells the loop: whose messages it takes, and when its window
// has ended for reasons of the host's own.
struct FrameHost {
    // The window whose messages the loop takes; null for every message of the
    // thread (a host that ends with PostQuitMessage needs those).
    HWND messagesOf = nullptr;
    // Asked whenever the queue is empty, before a frame or a wait; true ends
    // the loop. Null for a host whose window ends only with WM_QUIT.
    bool (*ended)(GlWindow& window, void* context) = nullptr;
    // Called with the queue emptied, just before a window's frame is drawn:
    // a host may give the window another size there (a page gives its
    // snapshots all of the device's pixels). Null for none.
    void (*beforeFrame)(GlWindow& window, void* context) = nullptr;
    void* context = nullptr;
};

enum class FrameLoopEnd {
    quit,       // WM_QUIT arrived
    hostEnded,  // the host's `ended` said so
};

// What one turn of the loop did.
enum class FrameTurn {
    drew,       // a frame was drawn and presented; the scene's delay is next
    hidden,     // the window cannot be seen: nothing drawn, a wait is next
    quit,       // WM_QUIT arrived (snapshots still asked for were served)
    hostEnded,  // the host's `ended` said so
};

// Runs the window's frames until WM_QUIT or the host's end. Messages go
// first: the whole queue is emptied before each frame. Snapshots still asked
// for when WM_QUIT arrives get one more frame (finishSnapshots).
FrameLoopEnd runFrameLoop(GlWindow& window, const FrameHost& host);
// The same for several windows of one thread (a screen saver's monitors),
// each with its own context and scene: every visible window is drawn in
// turn, then the loop sleeps the shortest of the drawn windows' scenes'
// delays. The host's `ended` is asked with the first window.
FrameLoopEnd runFrameLoop(const std::vector<GlWindow*>& windows, const FrameHost& host);

// One turn of that loop without its wait: the queue emptied, the host asked,
// then one frame presented while the window is visible. A host that cannot
// block (a browser's animation callback) calls this and waits by its own
// means: frameDelayMs after a frame drawn, for a message while hidden.
FrameTurn runFrameTurn(GlWindow& window, const FrameHost& host);
// The same for several windows: `drew` when any visible window was drawn,
// and then `delayMs`, when given, is the wait before the next turn: the
// shortest of the drawn windows' scenes' delays, each taken as its window
// was drawn (a window may count as hidden at once after its frame).
FrameTurn runFrameTurn(const std::vector<GlWindow*>& windows, const FrameHost& host,
                       DWORD* delayMs = nullptr);

// The wait after a frame: the window's scene's delay, or a new scene's first
// delay for a window without one.
DWORD frameDelayMs(const GlWindow& window);

// Dispatches every message waiting for `messagesOf` (null: for the thread);
// true when it reached WM_QUIT, which is taken from the queue and not
// dispatched.
bool dispatchWaitingMessages(HWND messagesOf);

// Draws, presents and paces one frame: presentFrame, then the scene's delay.
void drawFrame(GlWindow& window);

// Draws and presents one frame without pacing; each snapshot asked for since
// the last frame is this frame as presented, overlay included.
void presentFrame(GlWindow& window);

// Draws what the window shows into the current back buffer: the scene, then
// the statistics overlay when it is shown. Nothing without a scene.
void drawWindowContents(GlWindow& window);

// For a window about to end: snapshots still asked for get one more frame
// (none when the window is minimised), and no request is left.
void finishSnapshots(GlWindow& window);

#endif
