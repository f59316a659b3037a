#ifndef GLIMMORA_TESTS_MANUAL_CLOCK_H
#define GLIMMORA_TESTS_MANUAL_CLOCK_H

#include <cstdint>

// A counter and calendar the test sets by hand, installed as the scene's time
// source; the frame clock starts afresh with the next scene.
struct ManualClock {
    static int64_t counter;
    static int64_t frequency;
    static int64_t calendarSeconds;

    // Installs the manual source with a 1 kHz counter at 0 and calendar second
    // `seedSeconds`, and forgets any started clock.
    static void install(int64_t seedSeconds = 0, int64_t counterFrequency = 1000);
    // Puts the system clock back.
    static void uninstall();
    static void setSeconds(double seconds);
};

// Installs the manual clock for the scope of a test.
class ManualClockScope {
public:
    explicit ManualClockScope(int64_t seedSeconds = 0, int64_t counterFrequency = 1000) {
        ManualClock::install(seedSeconds, counterFrequency);
    }
    ~ManualClockScope() { ManualClock::uninstall(); }
};

#endif
