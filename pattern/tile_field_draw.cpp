// How the tile field draws a copy of itself: the banner, the state the tiles
// draw in, and the tiles one by one.
#include "pattern/tile_field.h"
#include "pattern/tile_looks.h"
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

void TileField::endDraw() {
    glPopMatrix();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
