/*
 * Computes repeatable 3D gradient noise from a permutation table and a table of pseudo-random unit
 * vectors. gradientNoise3 fills the vectors on its first call, finds the lattice cell around the
 * point, and blends the contributions of its eight corners. The random generator's state is
 * shared: filling the table reseeds it, so a sequence begun with minStdSeed before that first call
 * does not continue after it.
 */
#include "pattern/noise.h"

#include <cmath>

// Must not be 0: the generator would then return the modulus, 2147483647, on every draw.
// minStdSeed turns a seed of 0 into 1 for this reason.
int minStdState = 1;
Vec3 gradientTable[gradientTableSize];
bool noiseReady = false;

// clang-format off
const unsigned char permTable[gradientTableSize] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116,  70, 213,  69, 158,  33, 252,
      5,  82, 173, 133, 222, 139, 174,  27,   9,  71,  90, 246,  75, 130,  91, 191,
    169, 138,   2, 151, 194, 235,  81,   7,  25, 113, 228, 159, 205, 253, 134, 142,
    248,  65, 224, 217,  22, 121, 229,  63,  89, 103,  96, 104, 156,  17, 201, 129,
     36,   8, 165, 110, 237, 117, 231,  56, 132, 211, 152,  20, 181, 111, 239, 218,
    170, 163,  51, 172, 157,  47,  80, 212, 176, 250,  87,  49,  99, 242, 136, 189,
    162, 115,  44,  43, 124,  94, 150,  16, 141, 247,  32,  10, 198, 223, 255,  72,
     53, 131,  84,  57, 220, 197,  58,  50, 208,  11, 241,  28,   3, 192,  62, 202,
     18, 215, 153,  24,  76,  41,  15, 179,  39,  46,  55,   6, 128, 167,  23, 188,
    106,  34, 187, 140, 164,  73, 112, 182, 244, 195, 227,  13,  35,  77, 196, 185,
     26, 200, 226, 119,  31, 123, 168, 125, 249,  68, 183, 230, 177, 135, 160, 180,
     12,   1, 243, 148, 102, 166,  38, 238, 251,  37, 240, 126,  64,  74, 161,  40,
    184, 149, 171, 178, 101,  66,  29,  59, 146,  61, 254, 107,  42,  86, 154,   4,
    236, 232, 120,  21, 233, 209,  45,  98, 193, 114,  78,  19, 206,  14, 118, 127,
     48,  79, 147,  85,  30, 207, 219,  54,  88, 234, 190, 122,  95,  67, 143, 109,
    137, 214, 145,  93,  92, 100, 245,   0, 216, 186,  60,  83, 105,  97, 204,  52,
};
// clang-format on

namespace {

const int minStdModulus = 2147483647;
const int minStdMultiplier = 16807;
// Schrage's decomposition of the modulus: 127773 * 16807 + 2836.
const int minStdQuotient = 127773;
// Being smaller than the quotient, it keeps both products in minStdNext within an int.
const int minStdRemainder = 2836;
const double twoToMinus31 = 4.656612873077392578125e-10;
const float fullTurn = 6.28318f;

// Runs from 0 to 1 with zero slope at both ends, so that the noise has no creases where cells
// meet. A t of 0.25 gives 0.15625.
float smoothWeight(float t) { return t * t * (3.0f - 2.0f * t); }

float lerp(float t, float a, float b) { return a + t * (b - a); }

// From 2^24 up a float holds whole numbers only, and from 2^31 up they no
// longer fit an int (the time axis gets there after 68 years of running).
// The lattice repeats every 256 cells, so such a coordinate moves by a
// multiple of 2^24 towards 0: the same cell, the same noise, and no
// overflowing conversion. Smaller coordinates are left exactly as they are.
float intoLatticeRange(float value) {
    const float wholeNumbersOnly = 16777216.0f;
    return std::fabs(value) < wholeNumbersOnly ? value : std::fmod(value, wholeNumbersOnly);
}

}  // namespace

// The conversion to int truncates towards 0, so negative fractions need one less: -1.5 becomes -1,
// then -2, while -2.0 stays. The value must fit an int.
int latticeFloor(float value) {
    int whole = static_cast<int>(value);
    if (value < 0 && value != static_cast<float>(whole)) {
        whole -= 1;
    }
    return whole;
}

void minStdSeed(int seed) { minStdState = seed == 0 ? 1 : seed; }

// Multiplies the state by 16807 modulo 2^31 - 1 without a wider type. State 127773 splits into hi
// 1 and lo 0, giving -2836; adding the modulus gives 2147480811, the true product.
int minStdNext() {
    const int hi = minStdState / minStdQuotient;
    const int lo = minStdState % minStdQuotient;
    int next = minStdMultiplier * lo - minStdRemainder * hi;
    if (next <= 0) {
        next += minStdModulus;
    }
    minStdState = next;
    return next;
}

// Above 0 and at most 1: the largest draws round up to exactly 1 as a float.
float minStdUnit() { return static_cast<float>(minStdNext() * twoToMinus31); }

void initGradientTable(int seed) {
    minStdSeed(seed);
    for (Vec3& gradient : gradientTable) {
        // A uniform height and a uniform angle spread the directions evenly over the sphere. The
        // height is drawn first; swapping the two draws would change the whole pattern for a given
        // seed.
        const float z = 1.0f - 2.0f * minStdUnit();
        const float r = std::sqrt(1.0f - z * z);
        const float theta = minStdUnit() * fullTurn;
        gradient = Vec3(r * static_cast<float>(std::cos(static_cast<double>(theta))),
                        r * static_cast<float>(std::sin(static_cast<double>(theta))), z);
    }
}

float latticeGradient(int ix, int iy, int iz, float fx, float fy, float fz) {
    // The mask wraps each coordinate every 256 cells, negative ones too: -1 becomes 255. Nesting
    // the lookups makes the index depend on all three coordinates and their order.
    const int index = permTable[(ix + permTable[(iy + permTable[iz & 255]) & 255]) & 255];
    const Vec3& g = gradientTable[index];
    return g.x * fx + g.y * fy + g.z * fz;
}

float gradientNoise3(float x, float y, float z) {
    if (!noiseReady) {
        initGradientTable(gradientSeed);
        noiseReady = true;
    }
    // Must precede latticeFloor, whose conversion to int needs the reduced value.
    x = intoLatticeRange(x);
    y = intoLatticeRange(y);
    z = intoLatticeRange(z);
    const int ix = latticeFloor(x);
    const int iy = latticeFloor(y);
    const int iz = latticeFloor(z);
    // Offsets from the cell's low corner, and below from its high corner. For x = 2.25 the cell is
    // 2, fx0 is 0.25 and fx1 is -0.75.
    const float fx0 = x - static_cast<float>(ix);
    const float fy0 = y - static_cast<float>(iy);
    const float fz0 = z - static_cast<float>(iz);
    const float fx1 = fx0 - 1.0f;
    const float fy1 = fy0 - 1.0f;
    const float fz1 = fz0 - 1.0f;
    const float wx = smoothWeight(fx0);
    const float wy = smoothWeight(fy0);
    const float wz = smoothWeight(fz0);

    // Blends along x, then y, then z. At a lattice point the weights and the offsets from the low
    // corner are all 0, so the noise there is 0.
    const float a0 = lerp(wx, latticeGradient(ix, iy, iz, fx0, fy0, fz0),
                          latticeGradient(ix + 1, iy, iz, fx1, fy0, fz0));
    const float b0 = lerp(wx, latticeGradient(ix, iy + 1, iz, fx0, fy1, fz0),
                          latticeGradient(ix + 1, iy + 1, iz, fx1, fy1, fz0));
    const float m0 = lerp(wy, a0, b0);
    const float a1 = lerp(wx, latticeGradient(ix, iy, iz + 1, fx0, fy0, fz1),
                          latticeGradient(ix + 1, iy, iz + 1, fx1, fy0, fz1));
    const float b1 = lerp(wx, latticeGradient(ix, iy + 1, iz + 1, fx0, fy1, fz1),
                          latticeGradient(ix + 1, iy + 1, iz + 1, fx1, fy1, fz1));
    const float m1 = lerp(wy, a1, b1);
    return lerp(wz, m0, m1);
}
