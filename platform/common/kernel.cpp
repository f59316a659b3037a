// kernel32: the clock, sleeping, MulDiv and the module handle.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// The counter ticks in nanoseconds of the monotonic clock.
const long long countsPerSecond = 1000000000LL;

// Stands for the executable; Win32 gives its load address, here any non-null
// handle that stays the same does.
char executableModule;

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = countsPerSecond;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    count->QuadPart = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// number * numerator / denominator with a 64-bit product, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit an int.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : product;
    uint64_t divisor = denominator < 0
                           ? 0 - static_cast<uint64_t>(static_cast<int64_t>(denominator))
                           : static_cast<uint64_t>(denominator);
    uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > static_cast<uint64_t>(INT32_MAX)) return -1;
    int result = static_cast<int>(quotient);
    return negative ? -result : result;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    // Only the executable itself is known.
    return moduleName ? nullptr : reinterpret_cast<HMODULE>(&executableModule);
}
