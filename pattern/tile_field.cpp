#include "pattern/tile_field.h"

#include <cstdlib>
#include <new>

#include "pattern/random.h"
#include "render/kaleidoscope.h"
#include "render/opengl.h"

TileField* currentTileField = nullptr;

namespace {

// The nine drifting parameters in the order of startValues and deltas.
float TileField::*const driftParameters[driftParameterCount] = {
    &TileField::sizeSpread, &TileField::spinSpread, &TileField::hueBase,
    &TileField::hueSpread,  &TileField::satBase,    &TileField::satSpread,
    &TileField::valBase,    &TileField::valSpread,  &TileField::depthSpread,
};

enum DriftParameter {
    sizeSpreadIndex,
    spinSpreadIndex,
    hueBaseIndex,
    hueSpreadIndex,
    satBaseIndex,
    satSpreadIndex,
    valBaseIndex,
    valSpreadIndex,
    depthSpreadIndex,
};

// At the nominal rate of rebirths, 225 tiles of 20-second lives.
const float stepsPerSecond = tileCount * 0.05f;
const int discsInStrip = 8;

// Where a moving parameter goes, given its current value and a fresh draw u.
// Size and spin always cross to the other half of their range, so a
// transition never leaves them where they were.
float driftTarget(int parameter, float current, float u) {
    switch (parameter) {
    case sizeSpreadIndex:
        return (u + 1.0f) * 0.25f + (current < 0.5f ? 0.25f : 0.0f);
    case spinSpreadIndex:
        return 1600.0f * u + (current <= 1600.0f ? 1600.0f : 0.0f);
    case valBaseIndex:
        return (u + 1.0f) * 0.5f;
    case valSpreadIndex:
        return 0.5f * u;
    case depthSpreadIndex:
        return 0.75f * u;
    default:
        return u;
    }
}

void deleteMaskTexture(MaskImage& image) {
    if (image.textureName != 0) {
        GLuint name = image.textureName;
        glDeleteTextures(1, &name);
        image.textureName = 0;
    }
}

}  // namespace

TileField::TileField(Kaleidoscope* owner_)
    : tiles(nullptr),
      owner(owner_),
      transitionStep(0),
      transitionLength(0),
      startValues(),
      deltas(),
      discCount(discsInStrip),
      discImage(nullptr),
      logoImage(nullptr) {
    currentTileField = this;
    // The order of the draws fixes what a seed looks like.
    sizeSpread = 0.5f * randUnit() + 0.25f;
    spinSpread = 3200.0f * randUnit();
    hueBase = randUnit();
    hueSpread = randUnit();
    satBase = randUnit();
    satSpread = randUnit();
    depthSpread = 0.75f * randUnit();
    valBase = (randUnit() + 1.0f) * 0.5f;
    valSpread = 0.5f * randUnit();
}

TileField::~TileField() {
    delete[] tiles;
    if (discImage) {
        // Runs with this field's GL context current, so the names are ours.
        deleteMaskTexture(*discImage);
        deleteMaskTexture(*logoImage);
        std::free(discImage);
    }
    if (currentTileField == this) {
        currentTileField = nullptr;
    }
}

void TileField::setup() {
    // Without memory the field stays empty: update and drawing skip the
    // tiles, and without the image block the tiles draw untextured.
    tiles = new (std::nothrow) Tile[tileCount]();
    void* imageBlock = std::calloc(2, sizeof(MaskImage));
    if (imageBlock) {
        discImage = static_cast<MaskImage*>(imageBlock);
        logoImage = discImage + 1;
        loadMaskImage(*discImage, "JPEG_DISCS_MASK");
        loadMaskImage(*logoImage, "LOGO_MASK");
    }
    glDisable(GL_LIGHTING);
    resetTiles();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void TileField::resetTiles() {
    if (!tiles) return;
    for (int i = 0; i < tileCount; ++i) {
        tiles[i].place(i);
    }
}

void TileField::update() {
    if (!tiles) return;
    for (int i = 0; i < tileCount; ++i) {
        tiles[i].update();
    }
}

void TileField::startTransition(float seconds) {
    transitionLength = static_cast<int>(seconds * stepsPerSecond);
    transitionStep = 0;
    for (int k = 0; k < driftParameterCount; ++k) {
        const float start = this->*driftParameters[k];
        startValues[k] = start;
        deltas[k] = 0.0f;
        if (randUnit() < 0.5f) {
            deltas[k] = driftTarget(k, start, randUnit()) - start;
        }
    }
}

void TileField::advanceTransition() {
    transitionStep += 1;
    if (transitionStep > transitionLength) {
        startTransition(20.0f * randUnit() + 1.0f);
    }
    const float t = static_cast<float>(transitionStep) / static_cast<float>(transitionLength);
    const float eased = t * t * (3.0f - 2.0f * t);
    for (int k = 0; k < driftParameterCount; ++k) {
        this->*driftParameters[k] = startValues[k] + eased * deltas[k];
    }
}
