// The window class registry: class names to window procedures. Win32 keeps
// more per class; the shell needs only the procedure and the name.
#include "platform/common/window_record.h"

#include <map>
#include <string>

namespace {

struct WindowClass {
    ATOM atom;
    WNDPROC procedure;
};

std::map<std::string, WindowClass>& classes() {
    static std::map<std::string, WindowClass> registry;
    return registry;
}

ATOM nextAtom = 0xC000;  // where Win32 starts the atoms of registered classes

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName))
        return 0;
    auto inserted = classes().emplace(windowClass->lpszClassName,
                                      WindowClass{nextAtom, windowClass->lpfnWndProc});
    if (!inserted.second) return 0;  // already registered
    return nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    if (classes().erase(className) == 0) return FALSE;
    if (classes().empty() && platform::liveWindowCount() == 0) platform::lastClassGone();
    return TRUE;
}

WNDPROC platform::classProcedure(LPCSTR className) {
    if (!className || IS_INTRESOURCE(className)) return nullptr;
    auto found = classes().find(className);
    return found == classes().end() ? nullptr : found->second.procedure;
}
