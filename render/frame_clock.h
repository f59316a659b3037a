#ifndef GLIMMORA_RENDER_FRAME_CLOCK_H
#define GLIMMORA_RENDER_FRAME_CLOCK_H

#include <cstdint>
#include <functional>

// The frame rate every scene paces itself towards.
const int targetFramesPerSecond = 30;

// Process-wide clock state, started by the first scene of a run.
extern bool clockStarted;
extern int64_t counterFrequency;
extern int64_t counterStart;

// Where a scene's clock reads its counter and the scene its seed time. The
// program's scenes read QueryPerformanceCounter/Frequency and time(); tests
// and the benchmark give theirs a clock of their own, to get the same frames
// from the same seed and clock.
struct TimeSource {
    std::function<int64_t()> counter;
    std::function<int64_t()> frequency;
    std::function<int64_t()> calendarSeconds;
};
TimeSource systemTimeSource();

// Forgets the started clock, so the next scene starts it again.
void resetFrameClock();

// Whole milliseconds between two counter readings at the given frequency,
// without overflow for any 64-bit difference; 0 when the frequency is not
// positive or the counter ran backwards.
int64_t elapsedMilliseconds(int64_t start, int64_t now, int64_t frequency);

#endif
