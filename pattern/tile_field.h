#ifndef GLIMMORA_PATTERN_TILE_FIELD_H
#define GLIMMORA_PATTERN_TILE_FIELD_H

#include "assets/mask_image.h"
#include "pattern/tile.h"

struct Kaleidoscope;

const int tileCount = 225;
const int tileGridSize = 15;
const int driftParameterCount = 9;

// The pattern inside one wedge: 225 tiles, the two mask textures and nine
// parameters that drift between random targets in eased transitions.
struct TileField {
    Tile* tiles;
    Kaleidoscope* owner;
    float sizeSpread;
    float spinSpread;
    float hueBase;
    float hueSpread;
    float satBase;
    float satSpread;
    float valBase;
    float valSpread;
    float depthSpread;
    int transitionStep;
    int transitionLength;
    float startValues[driftParameterCount];
    float deltas[driftParameterCount];
    int discCount;
    // Both point into one zero-filled block that setup allocates; null before.
    MaskImage* discImage;
    MaskImage* logoImage;

    explicit TileField(Kaleidoscope* owner);
    // Releases the tiles and the image block (the textures end with their
    // GL context); clears currentTileField when it points here.
    ~TileField();
    TileField(const TileField&) = delete;
    TileField& operator=(const TileField&) = delete;
    void setup();
    void update();
    void startTransition(float seconds);
    void advanceTransition();

    void resetTiles();

    // Drawing side (tile_field_draw.cpp).
    void beginDraw(bool withLogo);
    void drawTiles();
    void endDraw();
};

// The field most recently created; the tiles reach their field through it.
extern TileField* currentTileField;

#endif
