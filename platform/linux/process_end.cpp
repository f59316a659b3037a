/*
 * Ends the process with one line on stderr, skipping exit handlers and static destructors.
 */
#include "process_end.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

[[noreturn]] void platform::endProcessWithError(const char* line) {
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        // Later callers sleep here until the first one's exit ends them.
        for (;;) pause();
    }
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    std::_Exit(1);
}
