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

// One press of the arrow keys: wedgeAngle * count stays 360 up to float
// rounding; up to reflectionsSteppedByCount the count moves in steps of 0.1,
// beyond it the wedge angle moves in steps of 0.14285 degrees and the count
// follows. The scene's keys and the page's address both step through here.
const float reflectionCountStep = 0.1f;
const float wedgeAngleStep = 0.14285f;

inline void fewerReflections(float& count, float& angle) {
    if (count > reflectionsSteppedByCount) {
        angle = angle + wedgeAngleStep;
        count = reflectionsFor(angle);
        if (count < reflectionsSteppedByCount) {
            count = reflectionsSteppedByCount;
            angle = wedgeAngleFor(count);
        }
    } else {
        count = count - reflectionCountStep;
        if (count < fewestReflections) count = fewestReflections;
        angle = wedgeAngleFor(count);
    }
}

inline void moreReflections(float& count, float& angle) {
    if (count < reflectionsSteppedByCount) {
        count = count + reflectionCountStep;
        if (count > reflectionsSteppedByCount) count = reflectionsSteppedByCount;
        angle = wedgeAngleFor(count);
    } else {
        angle = angle - wedgeAngleStep;
        count = reflectionsFor(angle);
        if (count > mostReflections) {
            count = mostReflections;
            angle = wedgeAngleFor(count);
        }
    }
}

#endif
