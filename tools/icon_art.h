#ifndef GLIMMORA_TOOLS_ICON_ART_H
#define GLIMMORA_TOOLS_ICON_ART_H

#include <string>
#include <vector>

// A square 16-colour picture: one palette index per pixel, top row first;
// index `transparent` marks the pixels the icon's mask leaves see-through.
struct IndexedIcon {
    int size = 0;
    std::vector<unsigned char> indices;
};

const unsigned char transparent = 0xff;

// The program icon, a computer monitor with a dark screen, 32 or 16 pixels.
IndexedIcon drawMonitorIcon(int size);

// A Windows icon file holding the given pictures at 4 bits per pixel with
// the standard 16-colour palette.
std::vector<unsigned char> encodeIconFile(const std::vector<IndexedIcon>& icons);

// An 8-bit RGBA PNG of the picture, see-through pixels with alpha 0.
std::vector<unsigned char> encodeIconPng(const IndexedIcon& icon);

// The picture enlarged (or reduced) to the given size, each pixel taking the
// colour of the source pixel under its centre, so the pixel art stays crisp.
IndexedIcon scaleIcon(const IndexedIcon& icon, int size);

// The picture as an SVG document: one square per pixel (runs of a colour
// joined), drawn with crisp edges, so it scales to any size.
std::string encodeIconSvg(const IndexedIcon& icon);

#endif
