// How many reflections a scene draws: the range the keys and the options
// keep to, the count a scene starts with, and the wedge angle of a count.
#ifndef GLIMMORA_RENDER_REFLECTIONS_H
#define GLIMMORA_RENDER_REFLECTIONS_H

const float fewestReflections = 4.0f;
const float mostReflections = 60.0f;
const float defaultReflections = 10.0f;
// Up to this count the arrow keys step the count itself; beyond it they step
// the wedge angle, and the count follows.
const float reflectionsSteppedByCount = 12.0f;

// The angle of one wedge, in degrees: the wedges of a count fill the circle.
// A fractional count leaves a narrower last wedge.
inline float wedgeAngleFor(float reflections) { return 360.0f / reflections; }

// The count whose wedges have the given angle (the inverse of wedgeAngleFor).
inline float reflectionsFor(float wedgeAngle) { return 360.0f / wedgeAngle; }

#endif
