// The Linux Win32 subset's windows and message queue, on real (offscreen)
// SDL windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_internal.h"
#include "support/offscreen_video.h"

namespace {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Filled by recordingProc in order of arrival, for whichever window is called. SetUp empties it,
// and tests empty it again when they want to index from their first message of interest.
std::vector<Received> received;
LPVOID createParam = nullptr;
// What recordingProc answers to WM_CREATE: 0 lets the creation go on and -1 refuses it. SetUp puts
// it back to 0 so that a refusal does not carry over into the next test.
LRESULT createResult = 0;

// Records before it handles, so a message sent from within DefWindowProcA, such as the WM_DESTROY
// that follows WM_CLOSE, lands after the one that caused it. WM_CREATE is answered here and does
// not reach the default procedure.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({window, message, wParam, lParam});
    if (message == WM_CREATE) {
        createParam = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
        return createResult;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gives each test a freshly registered class whose procedure is recordingProc, and destroys the
// windows the test made through makeWindow.
class PlatformWindowTest : public ::testing::Test {
protected:
    const char* className = "PlatformTest";

    void SetUp() override {
        useOffscreenVideo();
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = recordingProc;
        windowClass.lpszClassName = className;
        // Zero means failure, and a name that is still registered fails. This therefore depends on
        // the previous test's TearDown having unregistered the class.
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        received.clear();
        createResult = 0;
    }

    // Windows go first, while their class still exists. The queue is then drained with a null
    // filter, which also takes messages posted to no window, so that nothing is left for the next
    // test.
    void TearDown() override {
        for (HWND window : windows) DestroyWindow(window);
        MSG leftover;
        while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA(className, nullptr);
    }

    // Creates a window without showing it and remembers it for TearDown. A refused creation
    // returns null and is not remembered. The width and height are those of the whole window,
    // frame included.
    HWND makeWindow(DWORD style, int width, int height, LPVOID param = nullptr) {
        HWND window = CreateWindowExA(0, className, "Test", style, 0, 0, width, height, nullptr,
                                      nullptr, nullptr, param);
        if (window) windows.push_back(window);
        return window;
    }

    // Picks one window's messages out of the shared record and keeps their order, so a test can
    // compare the whole sequence and notice extra messages as well as missing ones.
    std::vector<UINT> messagesTo(HWND window) const {
        std::vector<UINT> messages;
        for (const Received& r : received)
            if (r.window == window) messages.push_back(r.message);
        return messages;
    }

    // The windows TearDown still has to destroy. A test whose window is already gone clears this
    // list, so that the stale handle is not used again.
    std::vector<HWND> windows;
};

TEST_F(PlatformWindowTest, ClassesRegisterOnceByName) {
    WNDCLASSEXA again = {};
    again.cbSize = sizeof(again);
    again.lpfnWndProc = recordingProc;
    again.lpszClassName = className;
    EXPECT_EQ(RegisterClassExA(&again), 0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
}

TEST_F(PlatformWindowTest, CreationSendsWmCreateWithTheParameterBeforeReturning) {
    int token = 0;
    HWND window = makeWindow(WS_POPUP, 64, 48, &token);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(createParam, &token);
    // WM_CREATE and nothing else: the first WM_SIZE has to wait for ShowWindow.
    EXPECT_EQ(messagesTo(window), std::vector<UINT>{WM_CREATE});
}

TEST_F(PlatformWindowTest, CreationFailsWhenWmCreateRefuses) {
    createResult = -1;
    EXPECT_EQ(makeWindow(WS_POPUP, 64, 48), nullptr);
}

TEST_F(PlatformWindowTest, ShowingSendsTheFirstSizeWithTheClientArea) {
    RECT outer = {0, 0, 200, 100};
    ASSERT_TRUE(AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0));
    // The frame adds 16 pixels of width and 39 of height, so a client area of 200 by 100 asks for
    // a window of 216 by 139. The checks below expect the 200 by 100 back, both in WM_SIZE and
    // from GetClientRect.
    EXPECT_EQ(outer.right - outer.left, 200 + 16);
    EXPECT_EQ(outer.bottom - outer.top, 100 + 8 + 31);
    HWND window =
        makeWindow(WS_OVERLAPPEDWINDOW, outer.right - outer.left, outer.bottom - outer.top);
    ASSERT_NE(window, nullptr);
    // Drops the WM_CREATE of the creation, so that received[0] is the WM_SIZE sent by ShowWindow.
    received.clear();
    ShowWindow(window, SW_SHOWNORMAL);
    ASSERT_EQ(messagesTo(window), std::vector<UINT>{WM_SIZE});
    EXPECT_EQ(received[0].wParam, WPARAM(SIZE_RESTORED));
    EXPECT_EQ(received[0].lParam, MAKELPARAM(200, 100));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
}

TEST_F(PlatformWindowTest, PopupWindowsHaveNoFrame) {
    RECT rect = {0, 0, 640, 480};
    ASSERT_TRUE(AdjustWindowRectEx(&rect, WS_POPUP, FALSE, WS_EX_TOPMOST));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);
}

// Unmapping, restoring and closing arrive as SDL window events; they reach
// the procedure while the queue is looked at, each change once.
TEST_F(PlatformWindowTest, WindowEventsAreSentAsSizeAndCloseMessages) {
    HWND window = makeWindow(WS_POPUP, 64, 48);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    received.clear();
    // Hidden and minimized are one change to the program, and so are restored and shown. The four
    // events must therefore give two WM_SIZE messages, not four.
    for (Uint8 change : {Uint8(SDL_WINDOWEVENT_HIDDEN), Uint8(SDL_WINDOWEVENT_MINIMIZED),
                         Uint8(SDL_WINDOWEVENT_RESTORED), Uint8(SDL_WINDOWEVENT_SHOWN),
                         Uint8(SDL_WINDOWEVENT_CLOSE)}) {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window->sdl->window);
        event.window.event = change;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    MSG message;
    // FALSE because nothing was posted. The call still has an effect: it takes in the SDL events
    // above and sends their messages straight to recordingProc.
    EXPECT_FALSE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    // The close event arrives as WM_SYSCOMMAND with SC_CLOSE. The default procedure turns that
    // into WM_CLOSE, and WM_CLOSE into the destruction that sends WM_DESTROY.
    std::vector<UINT> expected = {WM_SIZE, WM_SIZE, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY};
    ASSERT_EQ(messagesTo(window), expected);
    EXPECT_EQ(received[0].wParam, WPARAM(SIZE_MINIMIZED));
    EXPECT_EQ(received[1].wParam, WPARAM(SIZE_RESTORED));
    EXPECT_EQ(received[1].lParam, MAKELPARAM(64, 48));
    EXPECT_EQ(received[2].wParam, WPARAM(SC_CLOSE));
    // The default procedure destroyed the window on WM_CLOSE.
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    windows.clear();
}

TEST_F(PlatformWindowTest, PeekingForAWindowLeavesOtherMessagesQueued) {
    HWND first = makeWindow(WS_POPUP, 8, 8);
    HWND second = makeWindow(WS_POPUP, 8, 8);
    ASSERT_TRUE(first && second);
    // The message wanted first is posted last, behind one for another window and one for no
    // window, so a peek that ignored its filter would return the wrong one.
    ASSERT_TRUE(PostMessageA(second, WM_USER + 2, 2, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 3, 3, 0));
    ASSERT_TRUE(PostMessageA(first, WM_QUIT, 0, 0));
    MSG message;
    // PM_NOREMOVE leaves the message queued, so the next peek finds the same one; after PM_REMOVE
    // the third finds nothing.
    ASSERT_TRUE(PeekMessageA(&message, first, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&message, first, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, first);
    EXPECT_FALSE(PeekMessageA(&message, first, 0, 0, PM_REMOVE));
    // A null window takes the oldest message left, the one for the second window. The message
    // posted to no window stays queued until TearDown.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER + 2));
    // Dispatching calls recordingProc directly, so the message is on record by the time the call
    // returns its answer.
    EXPECT_EQ(DispatchMessageA(&message), 0);
    EXPECT_EQ(messagesTo(second).back(), UINT(WM_USER + 2));
}

// WM_QUIT passes any range of messages, as PeekMessageA documents, but a
// window filter still takes only that window's messages.
TEST_F(PlatformWindowTest, QuitPassesARangeFilterButNotAWindowFilter) {
    HWND first = makeWindow(WS_POPUP, 8, 8);
    HWND second = makeWindow(WS_POPUP, 8, 8);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(PostMessageA(first, WM_USER, 0, 0));
    ASSERT_TRUE(PostMessageA(first, WM_QUIT, 0, 0));
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, second, 0, 0, PM_NOREMOVE));
    // The older WM_USER lies outside the range of key messages and is passed over, while WM_QUIT
    // behind it is taken. WM_USER must still be there for the last peek.
    ASSERT_TRUE(PeekMessageA(&message, first, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER));
}

TEST_F(PlatformWindowTest, DestroyingAWindowDropsItsMessages) {
    HWND window = makeWindow(WS_POPUP, 8, 8);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_USER, 0, 0));
    // The posted WM_USER is still waiting here and has to leave the queue together with its
    // window. Afterwards the old handle is refused by PostMessageA and by a second DestroyWindow.
    ASSERT_TRUE(DestroyWindow(window));
    windows.clear();
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(window));
}

// Keys are posted with their virtual-key codes; auto-repeat is a further
// key-down with bit 30 set; Alt makes a system key, and Alt+F4 closes.
TEST_F(PlatformWindowTest, KeyEventsArePostedAsKeyMessages) {
    HWND window = makeWindow(WS_POPUP, 8, 8);
    ASSERT_NE(window, nullptr);
    // Puts a made-up key event into SDL's queue. No message exists until PeekMessageA looks at the
    // queue, so the presses below pile up and come out in order.
    auto press = [&](Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint8 repeat,
                     Uint16 modifiers) {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(window->sdl->window);
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    };
    // Shift is held but the keycode is the lower-case t; the message carries the key's code 'T'
    // whatever the case typed.
    press(SDL_KEYDOWN, SDLK_t, SDL_SCANCODE_T, 0, KMOD_LSHIFT);
    press(SDL_KEYDOWN, SDLK_t, SDL_SCANCODE_T, 1, KMOD_NONE);
    press(SDL_KEYUP, SDLK_t, SDL_SCANCODE_T, 0, KMOD_NONE);
    press(SDL_KEYDOWN, SDLK_KP_5, SDL_SCANCODE_KP_5, 0, KMOD_NUM);
    press(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, 0, KMOD_LALT);
    // In lParam the low bits hold a repeat count of 1, bit 29 means Alt is held, bit 30 that the
    // key was already down, and bit 31 that it is being released. A first press is thus plain 1,
    // and a release sets both upper bits.
    const MSG expected[] = {
        {window, WM_KEYDOWN, 'T', 1, 0, {}},
        {window, WM_KEYDOWN, 'T', 1 | (LPARAM(1) << 30), 0, {}},
        {window, WM_KEYUP, 'T', 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31), 0, {}},
        {window, WM_KEYDOWN, VK_NUMPAD0 + 5, 1, 0, {}},
        {window, WM_SYSKEYDOWN, VK_F4, 1 | (LPARAM(1) << 29), 0, {}},
    };
    for (const MSG& want : expected) {
        MSG got;
        ASSERT_TRUE(PeekMessageA(&got, window, 0, 0, PM_REMOVE));
        EXPECT_EQ(got.message, want.message);
        EXPECT_EQ(got.wParam, want.wParam);
        EXPECT_EQ(got.lParam, want.lParam);
        // Only Alt+F4 is dispatched, because its effect comes from the default procedure. The
        // plain keys need only their posted form checked.
        if (got.message == WM_SYSKEYDOWN) DispatchMessageA(&got);
    }
    EXPECT_EQ(messagesTo(window).back(), UINT(WM_DESTROY));  // Alt+F4 closed it
    windows.clear();
}

TEST_F(PlatformWindowTest, WaitMessageReturnsOnceAnEventBecomesAMessage) {
    HWND window = makeWindow(WS_POPUP, 8, 8);
    ASSERT_NE(window, nullptr);
    MSG message;
    // Makes sure that the queue is empty, so that the wait below depends on the events pushed
    // next.
    EXPECT_FALSE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    // A mouse motion goes ahead of the key; the first message found after the wait must still be
    // the key's.
    SDL_Event unrelated = {};
    unrelated.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&unrelated);
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(window->sdl->window);
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&key);
    EXPECT_TRUE(WaitMessage());
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, WPARAM(VK_ESCAPE));
}

struct KeyCase {
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    int virtualKey;
};

TEST(PlatformKeys, SdlKeysMapToVirtualKeyCodes) {
    // Letters follow the layout's keycode, so q on the scancode of A gives 'Q'. The digit row
    // falls back on the scancode when the keycode is no digit, so an ampersand there gives '1'.
    // Right Shift and keypad Enter share the codes of their common keys, and an unknown key gives
    // 0.
    const KeyCase cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_q, SDL_SCANCODE_A, 'Q'},  // a French layout's A key types q
        {SDLK_1, SDL_SCANCODE_1, '1'},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},  // the same key without a digit
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_KP_1, SDL_SCANCODE_KP_1, VK_NUMPAD1},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, VK_NUMPAD9},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0},
        {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
        {SDLK_F10, SDL_SCANCODE_F10, VK_F10},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT},
        {SDLK_UP, SDL_SCANCODE_UP, VK_UP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(platform::virtualKeyFromSdl(c.keycode, c.scancode), c.virtualKey)
            << SDL_GetScancodeName(c.scancode);
}

TEST(PlatformKeys, AltMakesSystemKeysButAltGrDoesNot) {
    EXPECT_TRUE(platform::isSystemKey('P', KMOD_LALT));
    // Alt itself and F10 are system keys even with no modifier reported.
    EXPECT_TRUE(platform::isSystemKey(VK_MENU, KMOD_NONE));
    EXPECT_TRUE(platform::isSystemKey(VK_F10, KMOD_NONE));
    EXPECT_FALSE(platform::isSystemKey('P', KMOD_NONE));
    // AltGr shows up as right Alt together with left Ctrl. It is used to type characters, so its
    // keys have to stay ordinary ones.
    EXPECT_FALSE(platform::isSystemKey('Q', KMOD_RALT | KMOD_LCTRL));
}

}  // namespace

namespace {

bool stopHandlerRan = false;

// Stops nothing and posts nothing: only notes that it ran.
BOOL WINAPI noteStop(DWORD) {
    stopHandlerRan = true;
    // TRUE tells the system that the event is handled, which keeps the default handling from
    // ending the test process.
    return TRUE;
}

}  // namespace

// A hack whose window is unmapped waits for messages; the SIGTERM its host
// then sends brings no event with it. The wait must still end, with the
// handlers run, or the hack outlives its host's request.
TEST_F(PlatformWindowTest, WaitMessageEndsWhenASignalHasRunTheHandlers) {
    HWND window = makeWindow(WS_POPUP, 8, 8);
    ASSERT_NE(window, nullptr);
    MSG message;
    // A message left in the queue could end the wait early, before the signal has come.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    stopHandlerRan = false;
    // Registered before the thread starts, so that the handler is in place when SIGTERM arrives.
    ASSERT_TRUE(SetConsoleCtrlHandler(noteStop, TRUE));
    // Read here so that the thread holds a plain number and does not touch the window.
    const Uint32 windowId = SDL_GetWindowID(window->sdl->window);
    std::thread signaller([windowId] {
        // Gives the main thread time to be inside WaitMessage when the signal comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(getpid(), SIGTERM);
        // A wait that misses the signal is ended by a key three seconds
        // later, so that the test fails instead of hanging.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        SDL_Event key = {};
        key.type = SDL_KEYDOWN;
        key.key.windowID = windowId;
        key.key.keysym.sym = SDLK_ESCAPE;
        key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&key);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitMessage());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Waits out the thread's three seconds even when the signal ended the wait, so this test takes
    // more than three seconds. The late key is then pushed while the window still exists.
    signaller.join();
    SetConsoleCtrlHandler(noteStop, FALSE);
    EXPECT_TRUE(stopHandlerRan);
    // The signal comes after about 0.2 seconds and the rescuing key after about 3.2, so a limit of
    // 2 tells which of them ended the wait.
    EXPECT_LT(seconds, 2.0);
}
