#ifndef GLIMMORA_PATTERN_TILE_H
#define GLIMMORA_PATTERN_TILE_H

#include "pattern/vec3.h"

struct Colour4 {
    float r;
    float g;
    float b;
    float a;
};

// One small textured, tinted square of the pattern. It drifts across the
// wedge over a 20-second life, turning and pulsing, and is born again with new
// looks from the noise. Reaches its field through currentTileField.
struct Tile {
    Vec3 position;
    float phase;
    float birthTime;
    float scale;
    float spin;
    float turn;
    int disc;
    float gridX;
    float gridY;
    float texS;
    float texT;
    float texW;
    float texH;
    Colour4 baseColour;
    Colour4 pulseColour;

    void place(int index);
    void respawn();
    void update();
    void draw();
};

#endif
