#include "app/text_overlay.h"

#include <cstdarg>
#include <cstdio>

#include "app/gl_window.h"
#include "render/kaleidoscope.h"
#include "render/overlay2d.h"

char textBuffer[512];

namespace {

const int firstCharacter = 32;
const int characterCount = 224;  // codes 32 to 255
const float lineSpacing = 10;

// Draws the printable bytes of one line; control bytes have no list in the
// font and draw nothing.
void drawLine(char* line) {
    while (*line) {
        char* run = line;
        while (static_cast<unsigned char>(*line) >= firstCharacter) ++line;
        if (line > run) glCallLists(static_cast<GLsizei>(line - run), GL_UNSIGNED_BYTE, run);
        while (*line && static_cast<unsigned char>(*line) < firstCharacter) ++line;
    }
}

}  // namespace

BitmapFont::BitmapFont(const char* faceName, int points, int weight) {
    listBase = glGenLists(characterCount);
    HDC deviceContext = currentWindow->deviceContext;
    // Negative: the character height in pixels, not the cell height.
    int height = -MulDiv(points, GetDeviceCaps(deviceContext, LOGPIXELSY), 72);
    HFONT font = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             FF_DONTCARE | DEFAULT_PITCH, faceName);
    HGDIOBJ previousFont = SelectObject(deviceContext, font);
    wglUseFontBitmapsA(deviceContext, firstCharacter, characterCount, listBase);
    SelectObject(deviceContext, previousFont);
    // The lists hold the glyphs; the font itself is needed no more.
    DeleteObject(font);
}

BitmapFont::~BitmapFont() { glDeleteLists(listBase, characterCount); }

void drawText(const BitmapFont* font, float x, float y, const char* format, ...) {
    va_list values;
    va_start(values, format);
    // Longer texts are cut at the buffer's 511 characters.
    int length = std::vsnprintf(textBuffer, sizeof textBuffer, format, values);
    va_end(values);
    if (length <= 0) {
        textBuffer[0] = '\0';
        return;
    }

    glPushAttrib(GL_LIST_BIT);
    glListBase(font->listBase - firstCharacter);
    // Before the raster position, which takes the current colour with it.
    glColor3f(0.5f, 0.5f, 0.75f);
    char* line = textBuffer;
    for (;;) {
        char* end = line;
        while (*end && *end != '\n') ++end;
        bool lastLine = *end == '\0';
        *end = '\0';
        glRasterPos2f(x, y);
        drawLine(line);
        y += lineSpacing;
        if (lastLine) break;
        line = end + 1;
    }
    glPopAttrib();
}

void drawStatistics(const Kaleidoscope& scene, const BitmapFont* font, const char* hostLine) {
    beginOverlay2D();
    drawText(font, 50, 80, "nbrReflections %5.2f", static_cast<double>(scene.nbrReflections));
    drawText(font, 50, 100, "ms->nbrRef %d", scene.ms->nbrRef);
    drawText(font, 50, 120, "ms->angle %5.2f", static_cast<double>(scene.ms->angle));
    drawText(font, 50, 140, "ms->isPartial %d", scene.ms->isPartial ? 1 : 0);
    if (hostLine) drawText(font, 50, 160, "%s", hostLine);
    endOverlay2D();
}
