#include "render/frame_clock.h"

#include <ctime>

#include "render/kaleidoscope.h"

bool clockStarted = false;
int64_t counterFrequency = 0;
int64_t counterStart = 0;

namespace {

int64_t systemCounter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int64_t systemFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

int64_t systemCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

const int64_t int64Max = 0x7fffffffffffffffLL;

}  // namespace

TimeSource systemTimeSource() {
    return TimeSource{systemCounter, systemFrequency, systemCalendarSeconds};
}

void resetFrameClock() {
    clockStarted = false;
    counterFrequency = 0;
    counterStart = 0;
}

int64_t elapsedMilliseconds(int64_t start, int64_t now, int64_t frequency) {
    if (frequency <= 0) return 0;
    // Unsigned difference: a counter that wrapped past its top still yields
    // the ticks that passed. A "negative" result means it ran backwards.
    uint64_t ticks = static_cast<uint64_t>(now) - static_cast<uint64_t>(start);
    if (ticks > static_cast<uint64_t>(int64Max)) return 0;
    int64_t elapsed = static_cast<int64_t>(ticks);
    int64_t wholeSeconds = elapsed / frequency;
    int64_t remainder = elapsed % frequency;
    // remainder * 1000 cannot overflow below this frequency (about 9e15 Hz).
    int64_t fraction = frequency <= int64Max / 1000 ? remainder * 1000 / frequency
                                                    : remainder / (frequency / 1000);
    if (wholeSeconds > (int64Max - fraction) / 1000) return int64Max;
    return wholeSeconds * 1000 + fraction;
}

void Kaleidoscope::startClock() {
    // The scene that starts the clock begins its rate at 50, every later one
    // at 10; frameCount and timeSeconds are 0 for both.
    fps = clockStarted ? 10.0f : 50.0f;
    if (clockStarted) return;
    clockStarted = true;
    counterFrequency = options.time.frequency();
    counterStart = options.time.counter();
}

void Kaleidoscope::tickClock() {
    int64_t milliseconds =
        elapsedMilliseconds(counterStart, options.time.counter(), counterFrequency);
    double t = static_cast<double>(milliseconds) * static_cast<double>(0.001f);
    timeSeconds = static_cast<float>(t);
    if (t - lastFpsTime < 1) {
        // A clock that stands still must not run the count over.
        if (frameCount < 0x7fffffff) frameCount += 1;
        return;
    }

    // The delay follows the rate of the previous measurement, one behind.
    int previous = static_cast<int>(fps);
    fps = static_cast<float>(frameCount / (t - lastFpsTime));
    frameCount = 0;
    lastFpsTime = timeSeconds;
    if (previous > 0 && targetFps > 0) frameDelayMs += (1000 / targetFps - 1000 / previous) / 2;
    if (frameDelayMs < 1) frameDelayMs = 1;
    if (frameDelayMs > 1000) frameDelayMs = 1000;
}
