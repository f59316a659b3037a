// Glyphs of GDI's fonts in a browser: each glyph is drawn with the page's
// own text drawing into a small canvas and compiled as a glBitmap display
// list, one bit per pixel from the drawn coverage. The browser picks the
// nearest face it has.
#include "platform/common/font_records.h"

#include <GL/gl.h>
#include <emscripten/emscripten.h>

#include <vector>

namespace {

// The side of the square a glyph is drawn in: four times its height.
int glyphSideFor(int pixels) { return pixels * 4 < 32 ? 32 : pixels * 4; }

// Draws the glyph of the code (Windows-1252) into coverage, top row first,
// and gives its box and advance: [width, height, left, top, advance].
// Returns 0 when there is no canvas to draw with.
EM_JS(int, drawGlyph,
      (int code, const char* face, int pixels, int weight, unsigned char* coverage, int side,
       int* metrics),
      {
          var canvas = Module.glyphCanvas;
          if (!canvas) canvas = Module.glyphCanvas = document.createElement("canvas");
          if (canvas.width != side) canvas.width = canvas.height = side;
          var context = canvas.getContext("2d", {willReadFrequently : true});
          if (!context) return 0;
          var windows1252 = {
              128 : 8364,
              130 : 8218,
              131 : 402,
              132 : 8222,
              133 : 8230,
              134 : 8224,
              135 : 8225,
              136 : 710,
              137 : 8240,
              138 : 352,
              139 : 8249,
              140 : 338,
              142 : 381,
              145 : 8216,
              146 : 8217,
              147 : 8220,
              148 : 8221,
              149 : 8226,
              150 : 8211,
              151 : 8212,
              152 : 732,
              153 : 8482,
              154 : 353,
              155 : 8250,
              156 : 339,
              158 : 382,
              159 : 376
          };
          var text = String.fromCharCode(windows1252[code] || code);
          context.font = weight + " " + pixels + "px \"" + UTF8ToString(face) + "\", sans-serif";
          context.textBaseline = "alphabetic";
          context.clearRect(0, 0, side, side);
          context.fillStyle = "#fff";
          var baseline = Math.floor(side * 3 / 4);
          var left = Math.floor(side / 4);
          context.fillText(text, left, baseline);
          var advance = Math.round(context.measureText(text).width);
          var data = context.getImageData(0, 0, side, side).data;
          var top = side, bottom = -1, first = side, last = -1;
          for (var y = 0; y < side; y++) {
              for (var x = 0; x < side; x++) {
                  if (data[(y * side + x) * 4 + 3] >= 128) {
                      if (y < top) top = y;
                      if (y > bottom) bottom = y;
                      if (x < first) first = x;
                      if (x > last) last = x;
                  }
              }
          }
          var width = last >= first ? last - first + 1 : 0;
          var height = bottom >= top ? bottom - top + 1 : 0;
          for (var row = 0; row < height; row++) {
              for (var column = 0; column < width; column++) {
                  HEAPU8[coverage + row * width + column] =
                      data[((top + row) * side + first + column) * 4 + 3];
              }
          }
          HEAP32[(metrics >> 2) + 0] = width;
          HEAP32[(metrics >> 2) + 1] = height;
          HEAP32[(metrics >> 2) + 2] = width ? first - left : 0;
          HEAP32[(metrics >> 2) + 3] = height ? baseline - top : 0;
          HEAP32[(metrics >> 2) + 4] = advance;
          return 1;
      });

// The list draws the glyph with its origin on the base line at the raster
// position and moves the raster position on by the glyph's advance.
void compileGlyph(const HGDIOBJ__& font, unsigned code, GLuint list,
                  std::vector<unsigned char>& coverage) {
    int metrics[5] = {0, 0, 0, 0, 0};
    const int pixels = font.height < 0 ? -font.height : (font.height ? font.height : 16);
    const int side = glyphSideFor(pixels);
    coverage.resize(static_cast<size_t>(side) * side);
    drawGlyph(static_cast<int>(code), font.faceName.c_str(), pixels,
              font.weight ? font.weight : 400, coverage.data(), side, metrics);
    const int width = metrics[0], height = metrics[1];
    const int rowBytes = (width + 7) / 8;
    std::vector<GLubyte> rows(static_cast<size_t>(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y) {
        GLubyte* target = &rows[static_cast<size_t>(height - 1 - y) * rowBytes];
        for (int x = 0; x < width; ++x)
            if (coverage[static_cast<size_t>(y) * width + x] >= 128)
                target[x / 8] |= 0x80 >> (x % 8);
    }
    glNewList(list, GL_COMPILE);
    glBitmap(width, height, static_cast<GLfloat>(-metrics[2]),
             static_cast<GLfloat>(height - metrics[3]), static_cast<GLfloat>(metrics[4]), 0,
             rows.empty() ? nullptr : rows.data());
    glEndList();
}

}  // namespace

bool platform::compileGlyphLists(const HGDIOBJ__& font, DWORD first, DWORD count, DWORD listBase) {
    std::vector<unsigned char> coverage;
    for (DWORD i = 0; i < count; ++i) compileGlyph(font, first + i, listBase + i, coverage);
    return true;
}
