/*
 * Serves hand-set time through callbacks that read the live fields, so later changes show at once.
 */
#include "support/manual_clock.h"

ManualClock::ManualClock(int64_t seedSeconds, int64_t counterFrequency)
    : frequency(counterFrequency), calendarSeconds(seedSeconds) {
    resetFrameClock();
}

ManualClock::~ManualClock() { resetFrameClock(); }

TimeSource ManualClock::source() {
    return TimeSource{[this] { return counter; }, [this] { return frequency; },
                      [this] { return calendarSeconds; }};
}

void ManualClock::setSeconds(double seconds) {
    // Rounds to the nearest tick: 0.0166 s at 1000 ticks per second gives 17.
    counter = static_cast<int64_t>(seconds * static_cast<double>(frequency) + 0.5);
}
