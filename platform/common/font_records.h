// GDI's font records, shared by every backend, and the one thing a backend
// does with them: drawing their glyphs into display lists.
#ifndef GLIMMORA_PLATFORM_COMMON_FONT_RECORDS_H
#define GLIMMORA_PLATFORM_COMMON_FONT_RECORDS_H

#include <windows.h>

#include <string>

// The record behind an HFONT: what CreateFontA was asked for.
struct HGDIOBJ__ {
    int height;  // negative: the character (em) height in pixels; positive: the cell height
    int weight;
    bool italic;
    std::string faceName;
};

namespace platform {

// Supplied by the build's backend: compiles the glyphs of codes first to
// first + count - 1 (Windows-1252) into the display lists from listBase on,
// each drawing its glyph with the origin on the base line at the raster
// position and moving the raster position on by its advance; false when the
// font cannot be drawn. The caller keeps the pixel store as it found it.
bool compileGlyphLists(const HGDIOBJ__& font, DWORD first, DWORD count, DWORD listBase);

}  // namespace platform

#endif
