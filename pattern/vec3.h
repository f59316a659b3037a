#ifndef GLIMMORA_PATTERN_VEC3_H
#define GLIMMORA_PATTERN_VEC3_H

// Three 32-bit floats; hsvToRgb writes red, green and blue into x, y and z.
struct Vec3 {
    float x;
    float y;
    float z;

    Vec3() : x(0), y(0), z(0) {}
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

#endif
