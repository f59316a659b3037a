/*
 * Checks the seeded generator that nextRandom and randUnit share, replaying a sequence by seeding
 * it again.
 */
#include "pattern/random.h"

#include <gtest/gtest.h>

TEST(PatternRandom, SeedOneGivesTheClassicSequence) {
    seedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) {
        EXPECT_EQ(nextRandom(), value);
    }
}

TEST(PatternRandom, SameSeedSameSequenceAndAlwaysFifteenBits) {
    seedRandom(200);
    int first[64];
    for (int& value : first) value = nextRandom();
    seedRandom(200);
    for (int value : first) EXPECT_EQ(nextRandom(), value);
    seedRandom(12345);
    for (int i = 0; i < 100000; ++i) {
        const int value = nextRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, randomMax);
    }
}

TEST(PatternRandom, UnitReachesExactlyZeroAndOne) {
    // These seeds make the first draw 0 and 32767.
    seedRandom(20057);
    // Both ends are reachable, so a caller that scales the result by n and truncates can get n
    // itself.
    EXPECT_EQ(randUnit(), 0.0f);
    seedRandom(30091);
    EXPECT_EQ(randUnit(), 1.0f);
    seedRandom(30091);
    EXPECT_EQ(nextRandom(), randomMax);
}

TEST(PatternRandom, UnitIsTheDrawScaledByTheReciprocalOf32767) {
    seedRandom(77);
    int draws[32];
    for (int& draw : draws) draw = nextRandom();
    // Seeding again lets each randUnit call meet the same draw, which also shows that it consumes
    // exactly one.
    seedRandom(77);
    for (int draw : draws) {
        EXPECT_FLOAT_EQ(randUnit(), static_cast<float>(draw) / 32767.0f);
    }
}
