#ifndef GLIMMORA_RENDER_GLOW_SUM_H
#define GLIMMORA_RENDER_GLOW_SUM_H

#include <cstdint>
#include <vector>

// The light the twelve glow layers add to each pixel of a window, summed by
// the program into one luminance image that the driver adds in one pass.
//
// Each layer is summed with the driver's own 8-bit arithmetic, so that the
// image adds what the layers would: texture coordinates to 1/256 of a texel,
// rounded; each texel row filtered across first, then the two rows together,
// each step rounded to 8 bits; then alpha times luminance rounded to 8 bits.
// A rasteriser in software spends most of a glow frame filtering the same
// 128 x 128 texels for twelve screen-filling layers. Here the horizontal
// filtering is done once per texel row and window column, the rest is a few
// 16-bit operations per pixel that the compiler turns into vector code, and
// rows and spans that only black texels reach are skipped.
class GlowSum {
public:
    // weightSkew moves every sample by that many 256ths of a texel, so that
    // each filter weight is off by that many steps: 0 sums as the driver
    // does; anything else is a sum known to be wrong, for tests of the check
    // that compares the sum with the driver (glow_probe.h).
    explicit GlowSum(int weightSkew = 0) : weightSkew_(weightSkew) {}

    // Sums the layers over a width x height window that the 128 x 128
    // capture (bottom row first) fills, each layer insetStep further in and
    // fainter, as drawGlowLayerQuads draws them.
    void compute(const unsigned char* capture, int width, int height, int layerCount,
                 float insetStep);

    // The sum, width x height bytes, bottom row first; saturated at 255.
    const unsigned char* image() const { return image_.data(); }

private:
    // One texel row filtered across the window for the current layer, and
    // the columns where it is not black (first > last where it is black).
    struct FilteredRow {
        bool done;
        int first;
        int last;
    };
    void prepareColumns(float low, float high);
    const FilteredRow& filteredRow(const unsigned char* capture, int row);
    void addLayer(const unsigned char* capture, float low, float high, unsigned alpha8);

    int weightSkew_;
    int width_ = 0;
    int height_ = 0;
    std::vector<int> columnTexel_;
    std::vector<std::uint16_t> columnWeight_;
    std::vector<std::uint8_t> filtered_;  // 128 rows of width_ bytes
    std::vector<FilteredRow> filteredRows_;
    std::vector<std::uint16_t> total_;
    std::vector<unsigned char> image_;
};

#endif
