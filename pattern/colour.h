#ifndef GLIMMORA_PATTERN_COLOUR_H
#define GLIMMORA_PATTERN_COLOUR_H

#include "pattern/vec3.h"

// Hue (a fraction of a full turn), saturation and value to red, green and blue
// in rgb.x, .y, .z. Nothing is clamped: a hue of 1 or more counts as 0, a
// negative hue or an out-of-range s or v gives components outside [0, 1],
// which OpenGL clamps when the colour is used.
void hsvToRgb(float h, float s, float v, Vec3& rgb);

#endif
