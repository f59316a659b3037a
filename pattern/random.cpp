/*
 * One shared state feeds both kinds of draw, so an extra call anywhere shifts all later values.
 */
#include "pattern/random.h"

#include <cstdint>

namespace {
uint32_t randomState = 1;
}

void seedRandom(unsigned int seed) { randomState = seed; }

int nextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fffu);
}

float randUnit() { return static_cast<float>(nextRandom()) * 3.0518509e-05f; }
