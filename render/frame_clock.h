#ifndef GLIMMORA_RENDER_FRAME_CLOCK_H
#define GLIMMORA_RENDER_FRAME_CLOCK_H

#include <cstdint>

// Process-wide clock state, started by the first scene of a run.
extern bool clockStarted;
extern int64_t counterFrequency;
extern int64_t counterStart;

// Where the clock reads its counter and the scene its seed time. They default
// to QueryPerformanceCounter/Frequency and time(); tests and the benchmark
// swap in their own to get the same frames from the same seed and clock.
struct TimeSource {
    int64_t (*counter)();
    int64_t (*frequency)();
    int64_t (*calendarSeconds)();
};
extern TimeSource timeSource;
void useSystemTimeSource();

// Forgets the started clock, so the next scene starts it again.
void resetFrameClock();

// Whole milliseconds between two counter readings at the given frequency,
// without overflow for any 64-bit difference; 0 when the frequency is not
// positive or the counter ran backwards.
int64_t elapsedMilliseconds(int64_t start, int64_t now, int64_t frequency);

#endif
