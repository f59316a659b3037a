#ifndef GLIMMORA_PATTERN_TILE_H
#define GLIMMORA_PATTERN_TILE_H

#include "assets/mask_image.h"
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
    // Texture coordinates of this tile's disc in the strip; all 0 for a strip
    // without a size (a mask that failed to load).
    void fitDiscTexture(const MaskImage* strip);
};

// A hue, saturation or value moved into [0, 1] by at most one step each way:
// -0.3 becomes 0.7 but -1.4 only -0.4.
float wrapOnce(float value);
// The disc a noise sample picks: truncated, remainder with the sign of the
// dividend, so -7 .. 7; a negative disc d shows disc d + 8 of the strip.
int discFromNoise(float noise, int discCount);
// Degrees turned over a life, at least two full turns.
float lifeSpin(float noise, float spinSpread);
// 1 at birth, four times over a life; scales the opacity pulse.
float tilePulse(float phase);

#endif
