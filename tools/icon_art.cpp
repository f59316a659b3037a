/*
 * Draws a monitor icon as palette indices and turns such a picture into ICO, PNG or SVG bytes.
 * drawMonitorIcon starts from an all-transparent square and has a Painter lay rectangles on it,
 * later ones covering earlier ones. The encoders read the finished indices and share one palette,
 * so scaleIcon can resize a picture before encoding without touching its colours. The value
 * transparent lies outside the palette, so each encoder tests for it before using an index as a
 * colour.
 */
#include "tools/icon_art.h"

#include <cstdio>
#include <cstdlib>

#include <png.h>

namespace {

// The standard 16-colour palette, red, green, blue.
const unsigned char palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xc0, 0xc0, 0xc0},
    {0x80, 0x80, 0x80}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
    {0x00, 0x00, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff}};
const unsigned char black = 0;
const unsigned char navy = 4;
const unsigned char silver = 7;
const unsigned char gray = 8;
const unsigned char lime = 10;
const unsigned char white = 15;

struct Painter {
    IndexedIcon& icon;
    // Both corners are included, and a range that ends before it starts paints nothing.
    // Coordinates are not clipped, so they must lie within 0 to size - 1.
    void fill(int x0, int y0, int x1, int y1, unsigned char colour) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                icon.indices[static_cast<size_t>(y) * icon.size + x] = colour;
            }
        }
    }
    // A silver panel with a black outline, lit from the top left.
    void raisedPanel(int x0, int y0, int x1, int y1) {
        // Each fill leaves a strip of the one before: black all round, gray at the right and
        // bottom, white at the top and left. A panel four rows high shows no silver, as y0 + 2 is
        // then past y1 - 2.
        fill(x0, y0, x1, y1, black);
        fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, gray);
        fill(x0 + 1, y0 + 1, x1 - 2, y1 - 2, white);
        fill(x0 + 2, y0 + 2, x1 - 2, y1 - 2, silver);
    }
    // A dark screen set into its panel, its rim shaded the other way.
    void sunkenScreen(int x0, int y0, int x1, int y1) {
        // White survives only in the right column and bottom row, gray in the left column and top
        // row.
        fill(x0, y0, x1, y1, white);
        fill(x0, y0, x1 - 1, y1 - 1, gray);
        fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, black);
    }
};

void drawLargeMonitor(Painter& paint) {
    paint.raisedPanel(1, 2, 30, 23);
    paint.sunkenScreen(5, 5, 26, 20);
    for (int i = 0; i < 4; ++i) {
        paint.fill(7 + i, 10 - i, 7 + i, 10 - i, navy);  // a faint glint on the glass
    }
    paint.fill(25, 21, 26, 21, lime);
    // The neck fills rows 24 and 25, between the panel's last row, 23, and the base's first, 26.
    // Silver stops one pixel short on both sides to leave black edges.
    paint.fill(12, 24, 19, 25, black);
    paint.fill(13, 24, 18, 25, silver);
    paint.fill(17, 24, 18, 25, gray);
    paint.raisedPanel(7, 26, 24, 29);
}

// Too small for bevels on the screen and the base: flat shapes read better.
void drawSmallMonitor(Painter& paint) {
    paint.raisedPanel(0, 1, 15, 12);
    paint.fill(3, 3, 12, 9, black);
    paint.fill(5, 13, 10, 13, black);
    paint.fill(6, 13, 9, 13, silver);
    paint.fill(3, 14, 12, 15, black);
    paint.fill(4, 14, 11, 14, silver);
}

// Low byte first, as icon files require on any machine: 744 through putDword gives e8 02 00 00.
void putWord(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(value & 0xff);
    out.push_back((value >> 8) & 0xff);
}

void putDword(std::vector<unsigned char>& out, unsigned value) {
    putWord(out, value & 0xffff);
    putWord(out, value >> 16);
}

// Bytes of one stored row: rows of both bitmaps are padded to 4 bytes.
int paddedRow(int bits) { return (bits + 31) / 32 * 4; }

// The device-independent bitmap of one icon: header, palette, the colour
// pixels and the see-through mask, both bottom row first.
std::vector<unsigned char> iconBitmap(const IndexedIcon& icon) {
    // At 32 pixels a colour row takes 16 bytes and a mask row 4; at 16 pixels they take 8 and 4,
    // the mask's 2 bytes being padded.
    const int colourRow = paddedRow(icon.size * 4);
    const int maskRow = paddedRow(icon.size);
    std::vector<unsigned char> out;
    putDword(out, 40);
    putDword(out, icon.size);
    putDword(out, icon.size * 2);  // colour and mask stacked
    putWord(out, 1);
    putWord(out, 4);
    putDword(out, 0);
    putDword(out, (colourRow + maskRow) * icon.size);
    for (int i = 0; i < 4; ++i) {
        putDword(out, 0);
    }
    for (const auto& colour : palette) {
        out.insert(out.end(), {colour[2], colour[1], colour[0], 0});
    }
    for (int y = icon.size - 1; y >= 0; --y) {
        std::vector<unsigned char> row(colourRow, 0);
        for (int x = 0; x < icon.size; ++x) {
            unsigned char index = icon.indices[static_cast<size_t>(y) * icon.size + x];
            // In an odd column 0xff would also overwrite the left neighbour's half of the byte.
            // Zero matters on screen too: under a set mask bit the colour is XORed with the
            // background, and zero leaves that unchanged.
            unsigned char colour = index == transparent ? 0 : index;
            row[x / 2] |= x % 2 == 0 ? colour << 4 : colour;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = icon.size - 1; y >= 0; --y) {
        std::vector<unsigned char> row(maskRow, 0);
        for (int x = 0; x < icon.size; ++x) {
            if (icon.indices[static_cast<size_t>(y) * icon.size + x] == transparent) {
                row[x / 8] |= 0x80 >> (x % 8);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

IndexedIcon drawMonitorIcon(int size) {
    IndexedIcon icon;
    icon.size = size;
    icon.indices.assign(static_cast<size_t>(size) * size, transparent);
    Painter paint{icon};
    // The small drawing reaches pixel 15 and the large one pixel 30, so size must be at least 16;
    // above 32 the monitor keeps its size in the top left corner.
    if (size >= 32) {
        drawLargeMonitor(paint);
    } else {
        drawSmallMonitor(paint);
    }
    return icon;
}

std::vector<unsigned char> encodeIconFile(const std::vector<IndexedIcon>& icons) {
    std::vector<unsigned char> out;
    putWord(out, 0);
    putWord(out, 1);  // an icon, not a cursor
    putWord(out, static_cast<unsigned>(icons.size()));
    std::vector<std::vector<unsigned char>> bitmaps;
    // Entries come before the bitmaps they point to, so offsets are worked out ahead: 6 header
    // bytes plus 16 per entry. With icons of 32 and 16 pixels the bitmaps start at 38 and 38 + 744
    // = 782.
    size_t offset = 6 + 16 * icons.size();
    for (const IndexedIcon& icon : icons) {
        bitmaps.push_back(iconBitmap(icon));
        // The size fields are one byte wide; 256 wraps to 0, which the format reads as 256.
        out.insert(out.end(), {static_cast<unsigned char>(icon.size),
                               static_cast<unsigned char>(icon.size), 16, 0});
        putWord(out, 1);
        putWord(out, 4);
        putDword(out, static_cast<unsigned>(bitmaps.back().size()));
        putDword(out, static_cast<unsigned>(offset));
        offset += bitmaps.back().size();
    }
    for (const auto& bitmap : bitmaps) {
        out.insert(out.end(), bitmap.begin(), bitmap.end());
    }
    return out;
}

std::vector<unsigned char> encodeIconPng(const IndexedIcon& icon) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; ending the program keeps half a picture from
    // reaching the caller.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "cannot encode the icon as PNG\n");
        std::exit(1);
    }
    png_set_write_fn(png, &out, appendPngBytes, nullptr);
    png_set_IHDR(png, info, icon.size, icon.size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(icon.size) * 4);
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size; ++x) {
            unsigned char index = icon.indices[static_cast<size_t>(y) * icon.size + x];
            unsigned char* pixel = &row[static_cast<size_t>(x) * 4];
            bool seeThrough = index == transparent;
            for (int c = 0; c < 3; ++c) {
                pixel[c] = seeThrough ? 0 : palette[index][c];
            }
            pixel[3] = seeThrough ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

IndexedIcon scaleIcon(const IndexedIcon& icon, int size) {
    IndexedIcon scaled;
    scaled.size = size;
    scaled.indices.resize(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        // Whole-number form of (y + 0.5) * icon.size / size, rounded down, so it stays below
        // icon.size. From 32 to 48 pixels, rows 0, 1, 2 and 3 read source rows 0, 1, 1 and 2.
        const int sourceY = (2 * y + 1) * icon.size / (2 * size);
        for (int x = 0; x < size; ++x) {
            const int sourceX = (2 * x + 1) * icon.size / (2 * size);
            scaled.indices[static_cast<size_t>(y) * size + x] =
                icon.indices[static_cast<size_t>(sourceY) * icon.size + sourceX];
        }
    }
    return scaled;
}

std::string encodeIconSvg(const IndexedIcon& icon) {
    char line[160];
    std::snprintf(line, sizeof(line),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" "
                  "width=\"%d\" height=\"%d\" shape-rendering=\"crispEdges\">\n",
                  icon.size, icon.size, icon.size, icon.size);
    std::string svg = line;
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size;) {
            const unsigned char index = icon.indices[static_cast<size_t>(y) * icon.size + x];
            // A run stops at a colour change or the row's end. In row 3 of the large monitor white
            // covers pixels 2 to 28, so end is 29 and the width 27.
            int end = x + 1;
            while (end < icon.size &&
                   icon.indices[static_cast<size_t>(y) * icon.size + end] == index)
                ++end;
            if (index != transparent) {
                std::snprintf(line, sizeof(line),
                              "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" "
                              "fill=\"#%02x%02x%02x\"/>\n",
                              x, y, end - x, palette[index][0], palette[index][1],
                              palette[index][2]);
                svg += line;
            }
            x = end;
        }
    }
    return svg + "</svg>\n";
}
