#ifndef GLIMMORA_APP_TEXT_OVERLAY_H
#define GLIMMORA_APP_TEXT_OVERLAY_H

#include "render/opengl.h"

struct Kaleidoscope;

// Glyphs of character codes 32..255 as consecutive GL display lists, made
// from a Windows font in the current window's device context.
struct BitmapFont {
    GLuint listBase;

    BitmapFont(const char* faceName, int points, int weight);
    // Deletes the display lists; needs the font's GL context current.
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
};

// The font of the statistics overlay.
const char* const overlayFaceName = "Comic Sans MS";
const int overlayPoints = 12;

// Every drawText formats into this buffer; longer texts are cut at 511.
extern char textBuffer[512];

void drawText(const BitmapFont* font, float x, float y, const char* format, ...);

// The four statistics lines over the scene, in the 640 x 480 overlay, and
// the host's own line under them when it has one.
void drawStatistics(const Kaleidoscope& scene, const BitmapFont* font,
                    const char* hostLine = nullptr);

#endif
