/*
 * Checks a few Win32 calls that need no window, each test on its own: scaled integer arithmetic,
 * the performance counter, the cursor's display count and module handles. The cursor test expects
 * a count of zero when it starts and leaves it at zero.
 */
#include <gtest/gtest.h>

#include <windows.h>

struct MulDivCase {
    int number;
    int numerator;
    int denominator;
    int result;
};

// Rounded half away from zero on a 64-bit product; -1 for what cannot be
// answered.
TEST(PlatformKernel, MulDivRoundsAndReportsOverflow) {
    // 5 * 1 / 2 is 2.5 and gives 3, while 7 / 3 is 2.33 and gives 2. 65536 * 65536 needs more than
    // 32 bits, yet its quotient fits. The last row expects -1 although its quotient would fit.
    const MulDivCase cases[] = {
        {12, 96, 72, 16},  // 12-point text at 96 dots per inch
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, -1, -2, -3},
        {7, 1, 3, 2},
        {65536, 65536, 65536, 65536},
        {2000000000, 2, 4, 1000000000},
        {1, 1, 0, -1},
        {2147483647, 2, 1, -1},
        {-2147483647 - 1, 1, 1, -1},
    };
    for (const MulDivCase& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(PlatformKernel, PerformanceCounterIsMonotonicAtItsFrequency) {
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000LL);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // 1000000000 / 50 is 20000000 ticks, the 20 ms slept. Only a lower bound is checked, since a
    // sleep may run long.
    EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart / 50);
}

TEST(PlatformKernel, ShowCursorKeepsTheDisplayCount) {
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST(PlatformKernel, OnlyTheExecutableHasAModuleHandle) {
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
    EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);
}
