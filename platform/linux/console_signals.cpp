// Console control handlers over POSIX signals: SIGINT stands for Ctrl+C
// (CTRL_C_EVENT) and SIGTERM for the system closing the program
// (CTRL_CLOSE_EVENT). The signal handler only counts; the program's handlers
// run on its own thread from the next PeekMessageA, so they may post
// messages as they would on Windows.
#include "platform/linux/console_signals.h"

#include <windows.h>

#include <signal.h>

#include <algorithm>
#include <vector>

namespace {

volatile sig_atomic_t interruptsPending = 0;
volatile sig_atomic_t terminationsPending = 0;

std::vector<PHANDLER_ROUTINE>& handlers() {
    static std::vector<PHANDLER_ROUTINE> registered;
    return registered;
}

void onSignal(int number) {
    if (number == SIGINT)
        interruptsPending = 1;
    else
        terminationsPending = 1;
}

// The newest handler first; one that returns TRUE ends the search. With none
// left the event has its default effect: the process ends.
void dispatch(DWORD event, int number) {
    const std::vector<PHANDLER_ROUTINE> current = handlers();
    for (auto handler = current.rbegin(); handler != current.rend(); ++handler)
        if ((*handler)(event)) return;
    signal(number, SIG_DFL);
    raise(number);
}

void catchSignal(int number, bool caught) {
    struct sigaction action = {};
    action.sa_handler = caught ? onSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    if (!handler) return FALSE;  // ignoring Ctrl+C altogether is not offered
    auto& registered = handlers();
    if (add) {
        registered.push_back(handler);
    } else {
        auto found = std::find(registered.rbegin(), registered.rend(), handler);
        if (found == registered.rend()) return FALSE;
        registered.erase(std::next(found).base());
    }
    catchSignal(SIGINT, !registered.empty());
    catchSignal(SIGTERM, !registered.empty());
    return TRUE;
}

bool platform::deliverConsoleSignals() {
    bool delivered = false;
    if (interruptsPending) {
        interruptsPending = 0;
        dispatch(CTRL_C_EVENT, SIGINT);
        delivered = true;
    }
    if (terminationsPending) {
        terminationsPending = 0;
        dispatch(CTRL_CLOSE_EVENT, SIGTERM);
        delivered = true;
    }
    return delivered;
}

bool platform::consoleHandlersRegistered() { return !handlers().empty(); }
