/*
 * Checks gradient noise from the bottom up: the random generator, the tables, the hashed lattice
 * gradients and then the noise itself. The generator state and the gradient table are globals
 * shared by the tests. The table is filled by calling gradientNoise3, so tests that read it
 * directly call buildGradients first and do not depend on the order in which tests run.
 */
#include "pattern/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The result is dropped; the call is made for its side effect of filling gradientTable and setting
// noiseReady.
void buildGradients() { gradientNoise3(0.5f, 0.5f, 0.5f); }

}  // namespace

// A multiplicative generator stuck at 0 would return 0 for good, hence the replacement by 1. The
// next value is then the multiplier itself.
TEST(MinimalStandardGenerator, SeedZeroIsTakenAsOne) {
    minStdSeed(0);
    EXPECT_EQ(minStdState, 1);
    EXPECT_EQ(minStdNext(), 16807);
}

TEST(MinimalStandardGenerator, FirstValueAfterTheGradientSeed) {
    minStdSeed(665);
    // 665 * 16807 = 11176655, still below the modulus, so no reduction takes place.
    EXPECT_EQ(minStdNext(), 11176655);
    EXPECT_EQ(minStdState, 11176655);
}

TEST(MinimalStandardGenerator, TenThousandthValueFromSeedOne) {
    minStdSeed(1);
    int value = 0;
    for (int i = 0; i < 10000; ++i) {
        value = minStdNext();
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 2147483646);
    }
    // The well-known check value for multiplier 16807 and modulus 2^31 - 1. An overflow or a wrong
    // reduction anywhere in the 10000 steps would miss it.
    EXPECT_EQ(value, 1043618065);
}

TEST(MinimalStandardGenerator, UnitIsTheStateTimesTwoToTheMinus31) {
    minStdSeed(665);
    const float unit = minStdUnit();
    EXPECT_FLOAT_EQ(unit, static_cast<float>(11176655.0 / 2147483648.0));
    for (int i = 0; i < 1000; ++i) {
        const float u = minStdUnit();
        ASSERT_GT(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST(GradientTable, PermutationHoldsEveryByteOnce) {
    std::vector<int> seen(gradientTableSize, 0);
    for (unsigned char value : permTable) {
        seen[value] += 1;
    }
    // With as many entries as possible values, one duplicate would leave another value unseen. The
    // single entries below catch a table that is complete but in the wrong order.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), gradientTableSize);
    EXPECT_EQ(permTable[0], 225);
    EXPECT_EQ(permTable[15], 252);
    EXPECT_EQ(permTable[135], 179);
    EXPECT_EQ(permTable[247], 0);
    EXPECT_EQ(permTable[255], 52);
}

TEST(GradientTable, EveryGradientIsAUnitVectorWhoseZComesFromItsFirstDraw) {
    buildGradients();
    ASSERT_TRUE(noiseReady);
    // Seeding must come after the table is built, since building draws from the same generator.
    // The loop then replays those draws.
    minStdSeed(gradientSeed);
    for (int i = 0; i < gradientTableSize; ++i) {
        const float u1 = minStdUnit();
        // Each entry takes two draws. The second is discarded here but must be made, or the next
        // entry would read the wrong value as its first.
        minStdUnit();
        const Vec3& g = gradientTable[i];
        // Maps a draw from 0..1 to a height from 1 down to -1: a draw of 0.0052045 gives z =
        // 0.989591.
        EXPECT_FLOAT_EQ(g.z, 1.0f - 2.0f * u1) << "entry " << i;
        EXPECT_NEAR(std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z), 1.0f, 1e-6f) << "entry " << i;
    }
}

TEST(GradientTable, FirstAndLastEntriesMatchAnIndependentComputation) {
    buildGradients();
    EXPECT_NEAR(gradientTable[0].x, -0.1417860f, 2e-6f);
    EXPECT_NEAR(gradientTable[0].y, 0.0246275f, 2e-6f);
    EXPECT_NEAR(gradientTable[0].z, 0.9895909f, 2e-6f);
    // The last entry comes after the draws of all the entries before it, so a slip in the draw
    // order would show here.
    EXPECT_NEAR(gradientTable[255].x, 0.2106154f, 2e-6f);
    EXPECT_NEAR(gradientTable[255].y, 0.5271388f, 2e-6f);
    EXPECT_NEAR(gradientTable[255].z, 0.8232654f, 2e-6f);
}

TEST(LatticeGradient, HashesZInnermostAndXOutermost) {
    buildGradients();
    // The three coordinates differ, so hashing them in another order would in general reach
    // another entry. The unit offsets below then pick out one component each of the dot product.
    const int index = permTable[(3 + permTable[(5 + permTable[7]) & 255]) & 255];
    const Vec3& g = gradientTable[index];
    EXPECT_FLOAT_EQ(latticeGradient(3, 5, 7, 1, 0, 0), g.x);
    EXPECT_FLOAT_EQ(latticeGradient(3, 5, 7, 0, 1, 0), g.y);
    EXPECT_FLOAT_EQ(latticeGradient(3, 5, 7, 0, 0, 1), g.z);
    EXPECT_FLOAT_EQ(latticeGradient(3, 5, 7, 0.5f, -2, 0.25f), 0.5f * g.x - 2 * g.y + 0.25f * g.z);
}

TEST(LatticeGradient, OnlyTheLowEightBitsOfEachCoordinateCount) {
    buildGradients();
    // -1 & 255 is 255 and 258 & 255 is 2, so negative coordinates wrap round like large ones.
    EXPECT_FLOAT_EQ(latticeGradient(-1, 0, 0, 0.3f, 0.4f, 0.5f),
                    latticeGradient(255, 0, 0, 0.3f, 0.4f, 0.5f));
    EXPECT_FLOAT_EQ(latticeGradient(2, -1, 9, 0.3f, 0.4f, 0.5f),
                    latticeGradient(2, 255, 9, 0.3f, 0.4f, 0.5f));
    EXPECT_FLOAT_EQ(latticeGradient(2, 4, -1, 0.3f, 0.4f, 0.5f),
                    latticeGradient(2, 4, 255, 0.3f, 0.4f, 0.5f));
    EXPECT_FLOAT_EQ(latticeGradient(258, 4, 6, 0.3f, 0.4f, 0.5f),
                    latticeGradient(2, 4, 6, 0.3f, 0.4f, 0.5f));
}

TEST(GradientNoise, FloorKeepsNegativeWholeNumbersAndLowersNegativeFractions) {
    buildGradients();
    EXPECT_EQ(latticeFloor(-1.0f), -1);
    // A plain cast to int would give 0 here and put the point in the wrong cell.
    EXPECT_EQ(latticeFloor(-0.5f), -1);
    EXPECT_EQ(latticeFloor(0.0f), 0);
    EXPECT_EQ(latticeFloor(2.75f), 2);
    EXPECT_EQ(latticeFloor(-3.25f), -4);

    // x = -0.5 lies half-way across cell -1: an even blend of its two corners.
    const float c000 = latticeGradient(-1, 0, 0, 0.5f, 0, 0);
    const float c100 = latticeGradient(0, 0, 0, -0.5f, 0, 0);
    // The y and z fractions are 0, so just the two corners along x contribute.
    EXPECT_FLOAT_EQ(gradientNoise3(-0.5f, 0, 0), c000 + 0.5f * (c100 - c000));
}

TEST(GradientNoise, IsZeroAtLatticePoints) {
    // The offset to the nearest corner is zero there, so its dot product is too, whatever the
    // gradient.
    EXPECT_EQ(gradientNoise3(0, 0, 0), 0.0f);
    EXPECT_EQ(gradientNoise3(1, 2, 3), 0.0f);
    EXPECT_EQ(gradientNoise3(-1, -2, -3), 0.0f);
}

TEST(GradientNoise, MatchesAnIndependentComputation) {
    struct Case {
        float x, y, z, expected;
    };
    const Case cases[] = {
        {0.25f, 0.5f, 0.75f, -0.3101986f},
        {14.5f, 4.5f, 3.3f, 0.2049983f},
        {-2.7f, 5.1f, -0.4f, 0.4443194f},
        {30.2f, 30.6f, 100.125f, -0.0835150f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(gradientNoise3(c.x, c.y, c.z), c.expected, 2e-5f)
            << "at " << c.x << ", " << c.y << ", " << c.z;
    }
}

TEST(GradientNoise, RepeatsEvery256AlongEachAxis) {
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    for (int i = 0; i < 500; ++i) {
        const float x = coordinate(engine), y = coordinate(engine), z = coordinate(engine);
        const float n = gradientNoise3(x, y, z);
        // Between 256 and 512 floats are about 0.00003 apart, so adding 256 rounds the coordinate;
        // the tolerance allows for that.
        EXPECT_NEAR(gradientNoise3(x + 256, y, z), n, 1e-4f);
        EXPECT_NEAR(gradientNoise3(x, y + 256, z), n, 1e-4f);
        EXPECT_NEAR(gradientNoise3(x, y, z - 256), n, 1e-4f);
    }
}

TEST(GradientNoise, StaysInsideMinusOneToOneAndCentredOnZero) {
    std::mt19937 engine(11);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    float largest = 0;
    double sum = 0;
    const int samples = 200000;
    for (int i = 0; i < samples; ++i) {
        const float n = gradientNoise3(coordinate(engine), coordinate(engine), coordinate(engine));
        ASSERT_GT(n, -1.0f);
        ASSERT_LT(n, 1.0f);
        largest = std::max(largest, std::fabs(n));
        sum += n;
    }
    // A lower bound on the peak as well, since noise that was zero everywhere would pass the other
    // checks.
    EXPECT_GT(largest, 0.4f);
    EXPECT_LT(largest, 0.9f);
    EXPECT_NEAR(sum / samples, 0.0, 0.02);
}

TEST(GradientNoise, IsContinuousAcrossCellBoundaries) {
    // The two points lie on either side of x = 3 and use different pairs of corners along x, which
    // must agree at the boundary.
    const float below = gradientNoise3(2.9999f, 0.3f, 5.6f);
    const float above = gradientNoise3(3.0001f, 0.3f, 5.6f);
    EXPECT_NEAR(below, above, 1e-3f);
    const float left = gradientNoise3(-1.0001f, 0.3f, 5.6f);
    const float right = gradientNoise3(-0.9999f, 0.3f, 5.6f);
    EXPECT_NEAR(left, right, 1e-3f);
}
