#include <cmath>

#include "pattern/noise.h"
#include "pattern/tile_field.h"
#include "render/kaleidoscope.h"
#include "render/opengl.h"

namespace {

// A mask that failed to load has no texture to show: texture 0 draws the
// tiles and the banner untextured.
GLuint maskTexture(const MaskImage* image) {
    if (!image || image->width <= 0 || image->height <= 0) return 0;
    return image->textureName;
}

void drawLogoBanner(const MaskImage* logo, float now) {
    const float fade = logoFade(now);
    glBindTexture(GL_TEXTURE_2D, maskTexture(logo));
    glPushMatrix();
    glTranslatef(5.0f, -5.0f, 0.0f);
    glColor4f(fade, fade, 1.0f - fade, 0.1f);
    // 4 by 0.25 units: the 16 : 1 shape of the logo image.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-2.0f, -0.125f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(2.0f, -0.125f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(2.0f, 0.125f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-2.0f, 0.125f, 0.0f);
    glEnd();
    glPopMatrix();
}

}  // namespace

float logoFade(float timeSeconds) { return (std::cos(0.1f * timeSeconds) + 1.0f) * 0.5f; }

void TileField::resetTiles() {
    if (!tiles) return;
    for (int i = 0; i < tileCount; ++i) {
        tiles[i].place(i);
    }
}

void TileField::beginDraw(bool withLogo) {
    const float now = owner ? owner->timeSeconds : 0.0f;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (withLogo) {
        drawLogoBanner(logoImage, now);
    }
    glBindTexture(GL_TEXTURE_2D, maskTexture(discImage));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Seconds as degrees: the field turns clockwise one degree per second.
    glPushMatrix();
    glRotatef(-now, 0.0f, 0.0f, 1.0f);
}

void TileField::drawTiles() {
    if (!tiles) return;
    for (int i = 0; i < tileCount; ++i) {
        tiles[i].draw();
    }
}

float TileField::tileDepth(const Tile& tile) const {
    const float now = owner ? owner->timeSeconds : 0.0f;
    return gradientNoise3(tile.position.x, tile.position.y, now) * depthSpread + tile.position.z;
}

Colour4 tileColour(const Tile& tile) {
    const float pulse = tilePulse(tile.phase);
    return Colour4{tile.baseColour.r + pulse * tile.pulseColour.r,
                   tile.baseColour.g + pulse * tile.pulseColour.g,
                   tile.baseColour.b + pulse * tile.pulseColour.b,
                   tile.baseColour.a + pulse * tile.pulseColour.a};
}

void TileField::endDraw() {
    glPopMatrix();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
