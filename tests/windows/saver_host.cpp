// A stand-in for the system's screen saver settings, run under Wine by the
// Windows tests.
//
//   glimmora_saver_host preview PATH/TO/glimmora.scr
//       Makes a 320 x 240 host window, starts the saver with "/p <host>", and
//       checks that a child appears at the host's client size, follows one
//       resize of the host, and that the saver ends with exit code 0 within
//       2 s once the host is destroyed. Prints each step; exit code 0 when
//       all held.
//   glimmora_saver_host window
//       Shows a window of its own in front, prints "window <handle>" and keeps
//       it for 60 s.
//   glimmora_saver_host inspect TITLE
//       Waits for a top-level window titled TITLE and prints its styles of
//       note (popup, child, topmost, toolwindow) and its owner: "owner
//       <handle> enabled|disabled", or "owner none".
//   glimmora_saver_host sysclose TITLE
//       Sends the system menu's Close (WM_SYSCOMMAND SC_CLOSE) to the window
//       titled TITLE.
//   glimmora_saver_host texts TITLE
//       Waits for a top-level window titled TITLE and prints the text of each
//       of its child windows, one a line (a message box's message among them).
//   glimmora_saver_host checkbox TITLE ID
//       Waits for a top-level window titled TITLE and prints "checked" or
//       "unchecked" for its control ID.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const hostClassName = "GlimmoraSaverHost";
const DWORD hostStyle = WS_OVERLAPPEDWINDOW;
const DWORD waitLimitMs = 30000;
const DWORD exitLimitMs = 2000;

int fail(const char* what) {
    std::printf("FAIL: %s\n", what);
    std::fflush(stdout);
    return 1;
}

// Dispatches the host's messages (the saver's child sends some to it) for up
// to ms milliseconds or until the handle, when given, is signalled.
bool pumpFor(DWORD ms, HANDLE handle = nullptr) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        const DWORD left = static_cast<DWORD>(deadline - now);
        const DWORD count = handle ? 1 : 0;
        const DWORD woke =
            MsgWaitForMultipleObjects(count, handle ? &handle : nullptr, FALSE, left, QS_ALLINPUT);
        if (handle && woke == WAIT_OBJECT_0) return true;
    }
}

// Pumps until condition() holds or the limit passes.
template <typename Condition>
bool pumpUntil(Condition condition) {
    const ULONGLONG deadline = GetTickCount64() + waitLimitMs;
    while (!condition()) {
        if (GetTickCount64() >= deadline) return false;
        pumpFor(50);
    }
    return true;
}

bool clientSize(HWND window, int& width, int& height) {
    RECT rect;
    if (!GetClientRect(window, &rect)) return false;
    width = rect.right;
    height = rect.bottom;
    return true;
}

bool hasClientSize(HWND window, int width, int height) {
    int w = 0, h = 0;
    return clientSize(window, w, h) && w == width && h == height;
}

HWND makeHost(int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = hostClassName;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassA(&windowClass);
    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, hostStyle, FALSE);
    HWND host = CreateWindowA(hostClassName, "Saver host", hostStyle | WS_VISIBLE, 40, 40,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    return host;
}

void resizeClient(HWND window, int width, int height) {
    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, hostStyle, FALSE);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

bool startSaver(const char* saver, HWND host, PROCESS_INFORMATION& process) {
    std::string commandLine =
        std::string("\"") + saver + "\" /p " + std::to_string(reinterpret_cast<UINT_PTR>(host));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::printf("starting %s\n", commandLine.c_str());
    return CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process) != 0;
}

int checkPreview(const char* saver) {
    HWND host = makeHost(320, 240);
    if (!host) return fail("no host window");
    pumpFor(200);
    PROCESS_INFORMATION process = {};
    if (!startSaver(saver, host, process)) return fail("the saver did not start");

    HWND child = nullptr;
    if (!pumpUntil([&] { return (child = GetWindow(host, GW_CHILD)) != nullptr; }))
        return fail("no child window in the host");
    int width = 0, height = 0;
    if (!pumpUntil([&] { return hasClientSize(child, 320, 240); })) {
        clientSize(child, width, height);
        std::printf("child is %d x %d\n", width, height);
        return fail("the child does not have the host's 320 x 240 client size");
    }
    RECT place;
    GetWindowRect(child, &place);
    POINT corner = {place.left, place.top};
    ScreenToClient(host, &corner);
    std::printf("child 320 x 240 at (%ld, %ld), style %s\n", corner.x, corner.y,
                (GetWindowLongA(child, GWL_STYLE) & WS_CHILD) ? "WS_CHILD" : "not a child");
    if (corner.x != 0 || corner.y != 0 || !(GetWindowLongA(child, GWL_STYLE) & WS_CHILD))
        return fail("the child is not a WS_CHILD at (0, 0)");

    resizeClient(host, 480, 200);
    if (!pumpUntil([&] { return hasClientSize(child, 480, 200); })) {
        clientSize(child, width, height);
        std::printf("child is %d x %d\n", width, height);
        return fail("the child did not follow the host to 480 x 200");
    }
    std::printf("child followed to 480 x 200\n");
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
        return fail("the saver ended while its host was there");

    DestroyWindow(host);
    const ULONGLONG destroyed = GetTickCount64();
    if (!pumpFor(waitLimitMs, process.hProcess))
        return fail("the saver still runs 30 s after its host was destroyed");
    const ULONGLONG elapsed = GetTickCount64() - destroyed;
    DWORD code = 259;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("saver ended %llu ms after the host, exit code %lu\n", elapsed,
                static_cast<unsigned long>(code));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) return fail("exit code not 0");
    if (elapsed > exitLimitMs) return fail("the saver took longer than 2 s to end");
    std::printf("PASS: preview\n");
    return 0;
}

int showOtherWindow() {
    HWND window = makeHost(200, 150);
    if (!window) return fail("no window");
    SetForegroundWindow(window);
    std::printf("window %llu\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    std::fflush(stdout);
    pumpFor(60000);
    return 0;
}

HWND waitForTopLevel(const char* title) {
    HWND window = nullptr;
    pumpUntil([&] {
        window = FindWindowA(nullptr, title);
        return window != nullptr && IsWindowVisible(window);
    });
    return window;
}

BOOL CALLBACK printText(HWND child, LPARAM) {
    char text[1024] = "";
    GetWindowTextA(child, text, sizeof text);
    for (char* at = text; *at; ++at) {
        if (*at == '\r' || *at == '\n') *at = ' ';
    }
    std::printf("%s\n", text);
    return TRUE;
}

int printTexts(const char* title) {
    HWND window = waitForTopLevel(title);
    if (!window) return fail("no window with that title");
    EnumChildWindows(window, printText, 0);
    return 0;
}

int inspect(const char* title) {
    HWND window = waitForTopLevel(title);
    if (!window) return fail("no window with that title");
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    std::printf("%s%s%s%s\n", (style & WS_POPUP) ? "popup " : "",
                (style & WS_CHILD) ? "child " : "", (exStyle & WS_EX_TOPMOST) ? "topmost " : "",
                (exStyle & WS_EX_TOOLWINDOW) ? "toolwindow" : "");
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner) {
        std::printf("owner %llu %s\n",
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(owner)),
                    IsWindowEnabled(owner) ? "enabled" : "disabled");
    } else {
        std::printf("owner none\n");
    }
    return 0;
}

int sendSystemClose(const char* title) {
    HWND window = waitForTopLevel(title);
    if (!window) return fail("no window with that title");
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 10000, &result))
        return fail("the window did not answer");
    std::printf("sent SC_CLOSE\n");
    return 0;
}

int printCheckBox(const char* title, int id) {
    HWND dialog = waitForTopLevel(title);
    if (!dialog) return fail("no window with that title");
    HWND box = GetDlgItem(dialog, id);
    if (!box) return fail("no such control");
    DWORD_PTR state = 0;
    if (!SendMessageTimeoutA(box, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 10000, &state))
        return fail("the control did not answer");
    std::printf("%s\n", state == BST_CHECKED ? "checked" : "unchecked");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "preview" && argc == 3) return checkPreview(argv[2]);
    if (command == "window" && argc == 2) return showOtherWindow();
    if (command == "inspect" && argc == 3) return inspect(argv[2]);
    if (command == "sysclose" && argc == 3) return sendSystemClose(argv[2]);
    if (command == "texts" && argc == 3) return printTexts(argv[2]);
    if (command == "checkbox" && argc == 4) return printCheckBox(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr,
                 "usage: glimmora_saver_host preview SCR | window | inspect TITLE | sysclose TITLE "
                 "| texts TITLE | checkbox TITLE ID\n");
    return 2;
}
