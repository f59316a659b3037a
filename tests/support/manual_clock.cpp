#include "support/manual_clock.h"

#include "render/frame_clock.h"

int64_t ManualClock::counter = 0;
int64_t ManualClock::frequency = 1000;
int64_t ManualClock::calendarSeconds = 0;

namespace {
int64_t readCounter() { return ManualClock::counter; }
int64_t readFrequency() { return ManualClock::frequency; }
int64_t readCalendar() { return ManualClock::calendarSeconds; }
}  // namespace

void ManualClock::install(int64_t seedSeconds, int64_t counterFrequency) {
    counter = 0;
    frequency = counterFrequency;
    calendarSeconds = seedSeconds;
    timeSource = TimeSource{readCounter, readFrequency, readCalendar};
    resetFrameClock();
}

void ManualClock::uninstall() {
    useSystemTimeSource();
    resetFrameClock();
}

void ManualClock::setSeconds(double seconds) {
    counter = static_cast<int64_t>(seconds * static_cast<double>(frequency) + 0.5);
}
