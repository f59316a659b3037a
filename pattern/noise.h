#ifndef GLIMMORA_PATTERN_NOISE_H
#define GLIMMORA_PATTERN_NOISE_H

#include "pattern/vec3.h"

// Three-dimensional gradient lattice noise. Its gradients come from a private
// minimal standard generator that is always seeded with the same constant, so
// the noise field is the same in every run and every scene.

const int gradientTableSize = 256;
const int gradientSeed = 665;

// State of the minimal standard generator, 1 .. 2147483646; 1 until seeded.
extern int minStdState;
// Unit gradients, filled once by initGradientTable.
extern Vec3 gradientTable[gradientTableSize];
// Whether gradientTable has been filled.
extern bool noiseReady;
// Hashes a lattice point to one of the gradients; a permutation of 0..255.
extern const unsigned char permTable[gradientTableSize];

// A seed of 0 would stick at 0 forever, so it is taken as 1.
void minStdSeed(int seed);
// state = 16807 * state mod (2^31 - 1), without 32-bit overflow.
int minStdNext();
// The next state scaled by 2^-31: strictly inside (0, 1).
float minStdUnit();

// Seeds the generator and fills all gradients, uniformly over the unit sphere.
void initGradientTable(int seed);
// Dot product of the lattice point's gradient with the offset (fx, fy, fz).
float latticeGradient(int ix, int iy, int iz, float fx, float fy, float fz);
// The lattice cell of a coordinate: truncation, one lower for a negative
// value that is not whole.
int latticeFloor(float value);
// Noise at (x, y, z): 0 at lattice points, period 256 on each axis, |n| < 1.
// The first call builds the gradient table.
float gradientNoise3(float x, float y, float z);

#endif
