/*
 * Polls descriptors for input once, giving the count from poll and a flag for each.
 */
#include "descriptor_wait.h"

#include <poll.h>

#include <cerrno>
#include <cstddef>

#include <vector>

int platform::waitForReadable(const int* descriptors, bool* ready, int count, int timeoutMs) {
    std::vector<pollfd> waits(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) waits[i] = pollfd{descriptors[i], POLLIN, 0};
    int readable = poll(waits.data(), waits.size(), timeoutMs);
    // A signal that interrupts the wait counts as nothing readable, 0, not as a failure.
    if (readable < 0) readable = errno == EINTR ? 0 : -1;
    if (ready)
        for (int i = 0; i < count; ++i) ready[i] = readable > 0 && (waits[i].revents & POLLIN);
    return readable;
}
