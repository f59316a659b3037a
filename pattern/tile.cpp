/*
 * Runs one tile through its repeating life. Placement fixes its grid cell and starting phase, then
 * a rebirth turns that phase into a birth time and takes new looks from the noise and the field's
 * current parameters. Each update derives phase, x position and turn afresh from the owner's clock
 * instead of adding up frame steps, and drawing only reads the result. Rebirth, update and drawing
 * do nothing while currentTileField is null.
 */
#include "pattern/tile.h"

#include <cmath>

#include "pattern/colour.h"
#include "pattern/noise.h"
#include "pattern/random.h"
#include "pattern/tile_field.h"
#include "pattern/tile_looks.h"
#include "render/kaleidoscope.h"
#include "render/opengl.h"

namespace {

const float lifeSeconds = 20.0f;
const float phasePerSecond = 0.05f;
const float gridStep = 0.06666667f;
const float minimumSpin = 720.0f;
const float discPixels = 64.0f;
// Just below 8 pi: four pulses over a life, brightest at birth.
const float pulseRate = 25.132f;

float fieldTime(const TileField& field) { return field.owner ? field.owner->timeSeconds : 0.0f; }

// Noise recentred from about [-0.7, 0.7] and spread around a base value.
float spreadAround(float base, float spread, float noise) {
    return 2.0f * (2.0f * noise - 0.5f) * spread + base;
}

}  // namespace

float wrapOnce(float value) {
    if (value < 0.0f) value += 1.0f;
    if (value > 1.0f) value -= 1.0f;
    return value;
}

int discFromNoise(float noise, int discCount) {
    // With 8 discs a sample of 0.6 gives 9.6, cut to 9, remainder 1; discCount must not be 0.
    return static_cast<int>(2.0f * noise * static_cast<float>(discCount)) % discCount;
}

float lifeSpin(float noise, float spinSpread) {
    // With a spread of 1600, noise 0.3 gives 1920 degrees, while 0.1 gives only 640 and is raised
    // to 720.
    const float spin = 4.0f * noise * spinSpread;
    return spin < minimumSpin ? minimumSpin : spin;
}

float tilePulse(float phase) { return (std::cos(phase * pulseRate) + 1.0f) * 0.5f; }

void Tile::fitDiscTexture(const MaskImage* strip) {
    // A strip that failed to load has no size; the tile then draws
    // untextured, and its coordinates stay finite.
    const float width = strip && strip->width > 0 ? static_cast<float>(strip->width) : 0.0f;
    const float height = strip && strip->height > 0 ? static_cast<float>(strip->height) : 0.0f;
    texS = width > 0 ? static_cast<float>(disc) * discPixels / width : 0.0f;
    texT = 0.0f;
    texW = width > 0 ? discPixels / width : 0.0f;
    texH = height > 0 ? discPixels / height : 0.0f;
}

void Tile::place(int index) {
    const int column = index / tileGridSize;
    const int row = index % tileGridSize;
    gridX = static_cast<float>(column) * gridStep;
    gridY = static_cast<float>(row) * gridStep;
    position.z = 0.0f;
    // Each column starts at its own point of the life cycle.
    phase = gridX;
    respawn();
}

void Tile::respawn() {
    const TileField* field = currentTileField;
    if (!field) return;
    const float now = fieldTime(*field);
    // Back-dates the birth so that update finds the same phase again: phase 0.25 puts it 5 seconds
    // ago, and 5 * 0.05 is 0.25.
    birthTime = now - lifeSeconds * phase;

    // The grid spans less than one unit, so neighbouring tiles sample nearby noise; the offsets
    // move each property to its own region.
    spin = lifeSpin(gradientNoise3(gridX + 14.5f, gridY + 4.5f, now), field->spinSpread);
    disc = discFromNoise(gradientNoise3(gridX + 30.0f, gridY, now), field->discCount);
    scale = 2.0f * gradientNoise3(gridX + 30.0f, gridY + 30.0f, now) * field->sizeSpread + 0.25f;
    const float hue =
        spreadAround(field->hueBase, field->hueSpread, gradientNoise3(gridX, gridY, now));
    const float saturation = spreadAround(field->satBase, field->satSpread,
                                          gradientNoise3(gridX + 10.0f, gridY + 10.0f, now));
    const float value = spreadAround(field->valBase, field->valSpread,
                                     gradientNoise3(gridX + 20.0f, gridY + 20.0f, now));

    Vec3 rgb;
    hsvToRgb(wrapOnce(hue), wrapOnce(saturation), wrapOnce(value), rgb);
    fitDiscTexture(field->discImage);
    baseColour = Colour4{rgb.x, rgb.y, rgb.z, (randUnit() + 1.0f) * 0.5f};
    // At full pulse the base alpha cancels out and the opacity equals this second draw; at zero
    // pulse it is the base alpha, 0.5 to 1.
    pulseColour = Colour4{0.0f, 0.0f, 0.0f, randUnit() - baseColour.a};
    position.y = -4.0f * gridY;
}

void Tile::update() {
    TileField* field = currentTileField;
    if (!field) return;
    phase = (fieldTime(*field) - birthTime) * phasePerSecond;
    if (phase > 1.0f) {
        // However late the frame, one rebirth and one step; the overshoot is
        // kept so the column keeps its place in the cycle.
        phase -= std::floor(phase);
        // Goes before the rebirth so that the new looks already use the advanced parameters.
        field->advanceTransition();
        respawn();
    }
    // The unturned square reaches scale to each side, so its right edge runs from 0 to 4.
    position.x = 4.0f * phase - scale;
    turn = spin * phase;
}

void Tile::draw() {
    const TileField* field = currentTileField;
    if (!field) return;
    glPushMatrix();
    float depth;
    {
        FrameWorkSpan span(field->owner ? &field->owner->work : nullptr);
        depth = tileDepth(*field, *this);
    }
    // The vertices are scaled first, then turned about the tile's centre, then moved. A negative
    // scale flips both axes, which amounts to a half turn and keeps the winding that culling
    // relies on.
    glTranslatef(position.x, position.y, depth);
    glRotatef(-turn, 0.0f, 0.0f, 1.0f);
    glScalef(scale, scale, 1.0f);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    const Colour4 colour = tileColour(*this);
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    // Counter-clockwise from the camera, texture row 0 at the top.
    glTexCoord2f(texS, texT + texH);
    glVertex3f(-1.0f, -1.0f, 1.0f);
    glTexCoord2f(texS + texW, texT + texH);
    glVertex3f(1.0f, -1.0f, 1.0f);
    glTexCoord2f(texS + texW, texT);
    glVertex3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(texS, texT);
    glVertex3f(-1.0f, 1.0f, 1.0f);
    glEnd();
    glPopMatrix();
}
