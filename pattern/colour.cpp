/*
 * Converts a hue, saturation and value by finding the hue's 60 degree sector and blending within
 * it. Hue 0.25 at full saturation and value is 90 degrees: position 1.5, sector 1, f 0.5, so p is
 * 0, q is 0.5 and the result (0.5, 1, 0).
 */
#include "pattern/colour.h"

void hsvToRgb(float h, float s, float v, Vec3& rgb) {
    const float degrees = h * 360.0f;
    if (s == 0.0f) {
        rgb = Vec3(v, v, v);
        return;
    }
    const float position = degrees >= 360.0f ? 0.0f : degrees / 60.0f;
    const int sector = static_cast<int>(position);
    const float f = position - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0:
        rgb = Vec3(v, t, p);
        break;
    case 1:
        rgb = Vec3(q, v, p);
        break;
    case 2:
        rgb = Vec3(p, v, t);
        break;
    case 3:
        rgb = Vec3(p, q, v);
        break;
    case 4:
        rgb = Vec3(t, p, v);
        break;
    default:
        // Sector 5, and every negative hue of -1 turn or below.
        rgb = Vec3(v, p, q);
        break;
    }
}
