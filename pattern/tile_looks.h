#ifndef GLIMMORA_PATTERN_TILE_LOOKS_H
#define GLIMMORA_PATTERN_TILE_LOOKS_H

#include "pattern/tile.h"

struct TileField;

// How things of the pattern look at a moment: what every way of drawing them
// takes from here, so that all of them draw alike.

// How deep a tile sits now: the noise at its place and the field owner's
// time, spread by the field's depthSpread.
float tileDepth(const TileField& field, const Tile& tile);

// A tile's colour at its current phase: the base colour plus the pulse's
// share of the pulse colour.
Colour4 tileColour(const Tile& tile);

// Yellow (1) to blue (0) blend of the logo banner, one cycle in about 63 s.
float logoFade(float timeSeconds);

#endif
