#ifndef GLIMMORA_TESTS_MANUAL_CLOCK_H
#define GLIMMORA_TESTS_MANUAL_CLOCK_H

#include <cstdint>

#include "render/frame_clock.h"

// A counter and calendar the test sets by hand, given to a scene as its time
// source. Making one and its end both forget any started frame clock, so the
// next scene starts it afresh.
struct ManualClock {
    int64_t counter = 0;
    int64_t frequency;
    int64_t calendarSeconds;

    // A counter at 0 ticking at counterFrequency, and calendar second
    // seedSeconds.
    explicit ManualClock(int64_t seedSeconds = 0, int64_t counterFrequency = 1000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Reads this clock; for scenes that end before it does.
    TimeSource source();
    void setSeconds(double seconds);
};

#endif
