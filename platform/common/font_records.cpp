// GDI's fonts: CreateFontA records what was asked for, each device context
// has the font selected into it (the stock font until the program selects
// one), and wglUseFontBitmapsA hands the selected font to the backend's
// glyph drawing.
#include "platform/common/font_records.h"

#include <GL/gl.h>

#include <map>

namespace {

const int screenDotsPerInch = 96;
// What Windows gives for a font height of 0.
const int defaultCharacterHeight = 16;

// The font a device context has before the program selects one: the
// system's bold font.
HGDIOBJ__& stockFont() {
    static HGDIOBJ__ font = {defaultCharacterHeight, 700 /* FW_BOLD */, false, ""};
    return font;
}

std::map<HDC, HGDIOBJ>& selectedFonts() {
    static std::map<HDC, HGDIOBJ> fonts;
    return fonts;
}

const HGDIOBJ__& fontSelectedInto(HDC deviceContext) {
    auto found = selectedFonts().find(deviceContext);
    return found == selectedFonts().end() ? stockFont() : *found->second;
}

bool isSelectedSomewhere(HGDIOBJ object) {
    for (const auto& entry : selectedFonts())
        if (entry.second == object) return true;
    return false;
}

}  // namespace

int GetDeviceCaps(HDC, int index) {
    return index == LOGPIXELSX || index == LOGPIXELSY ? screenDotsPerInch : 0;
}

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD, DWORD, LPCSTR faceName) {
    return new HGDIOBJ__{height, weight, italic != 0, faceName ? faceName : ""};
}

HGDIOBJ SelectObject(HDC deviceContext, HGDIOBJ object) {
    if (!object) return nullptr;
    HGDIOBJ previous = const_cast<HGDIOBJ>(&fontSelectedInto(deviceContext));
    selectedFonts()[deviceContext] = object;
    return previous;
}

// A font still selected into a device context stays alive, as in GDI; the
// stock font is never freed.
BOOL DeleteObject(HGDIOBJ object) {
    if (!object || isSelectedSomewhere(object)) return FALSE;
    if (object != &stockFont()) delete object;
    return TRUE;
}

BOOL wglUseFontBitmapsA(HDC deviceContext, DWORD first, DWORD count, DWORD listBase) {
    if (!deviceContext) return FALSE;
    // The lists keep the bitmaps as unpacked now: byte-aligned, no skips.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    const bool compiled =
        platform::compileGlyphLists(fontSelectedInto(deviceContext), first, count, listBase);
    glPopClientAttrib();
    return compiled ? TRUE : FALSE;
}
