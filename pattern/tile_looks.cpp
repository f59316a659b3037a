/*
 * Derives depth, colour and banner fade from the state passed in and the owner's clock, leaving
 * tile and field unchanged, so repeated draws at one time agree.
 */
#include "pattern/tile_looks.h"

#include <cmath>

#include "pattern/noise.h"
#include "pattern/tile_field.h"
#include "render/kaleidoscope.h"

float tileDepth(const TileField& field, const Tile& tile) {
    const float now = field.owner ? field.owner->timeSeconds : 0.0f;
    return gradientNoise3(tile.position.x, tile.position.y, now) * field.depthSpread +
           tile.position.z;
}

Colour4 tileColour(const Tile& tile) {
    const float pulse = tilePulse(tile.phase);
    // With base alpha 0.8 and pulse alpha -0.5, opacity swings between 0.3 and 0.8.
    return Colour4{tile.baseColour.r + pulse * tile.pulseColour.r,
                   tile.baseColour.g + pulse * tile.pulseColour.g,
                   tile.baseColour.b + pulse * tile.pulseColour.b,
                   tile.baseColour.a + pulse * tile.pulseColour.a};
}

float logoFade(float timeSeconds) { return (std::cos(0.1f * timeSeconds) + 1.0f) * 0.5f; }
