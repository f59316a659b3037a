#ifndef GLIMMORA_PATTERN_RANDOM_H
#define GLIMMORA_PATTERN_RANDOM_H

// The pattern's random numbers: the classic 15-bit linear congruential
// sequence (state = state * 214013 + 2531011, output bits 16..30), ours so
// that a seed gives the same sequence on every platform.
const int randomMax = 32767;

void seedRandom(unsigned int seed);
int nextRandom();  // 0 .. randomMax

// nextRandom() scaled by the float nearest 1/32767: both 0 and 1 are reached.
float randUnit();

#endif
