#include <gtest/gtest.h>

#include <process_end.h>

#include <atomic>
#include <thread>

namespace {

// Two threads that see the end at the same moment, as a figure's watch of
// its shell and its Wayland connection do when the shell dies.
void twoThreadsEndAtOnce() {
    std::atomic<int> waiting{2};
    auto end = [&waiting](const char* line) {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        platform::endProcessWithError(line);
    };
    std::thread first(end, "Error: first");
    std::thread second(end, "Error: second");
    first.join();
    second.join();
}

TEST(ProcessEnd, OneLineAndExitCodeOneWhenThreadsEndAtOnce) {
    // Each run is a new race.
    for (int run = 0; run < 20; ++run)
        EXPECT_EXIT(twoThreadsEndAtOnce(), testing::ExitedWithCode(1), "^Error: (first|second)\n$");
}

}  // namespace
