#ifndef GLIMMORA_RENDER_GLOW_SUM_H
#define GLIMMORA_RENDER_GLOW_SUM_H

#include <cstddef>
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
// filtering is done once per texel row and window column, and the window is
// summed a row at a time: every layer's share of a row is added into one row
// of totals that stays in the processor's cache, with 16-bit operations that
// the compiler turns into vector code (the widest the processor offers, where
// the build can choose at run time), skipping the spans only black texels
// reach.
class GlowSum {
public:
    // weightSkew moves every sample by that many 256ths of a texel, so that
    // each filter weight is off by that many steps: 0 sums as the driver
    // does; anything else is a sum known to be wrong, for tests of the check
    // that compares the sum with the driver (checkGlowSum).
    explicit GlowSum(int weightSkew = 0) : weightSkew_(weightSkew) {}

    // Sums the layers over a width x height window that the 128 x 128
    // capture (bottom row first) fills, each layer insetStep further in and
    // fainter, as drawGlowLayerQuads draws them.
    void compute(const unsigned char* capture, int width, int height, int layerCount,
                 float insetStep);

    // The sum, width x height bytes, bottom row first; saturated at 255.
    const unsigned char* image() const { return image_.data(); }

    // The columns of row y (bottom first) outside which the sum is 0:
    // first > last where the whole row is 0.
    struct Span {
        int first;
        int last;
    };
    Span litSpan(int y) const { return litSpans_[static_cast<std::size_t>(y)]; }

private:
    // One texel row of one layer filtered across the window, and the columns
    // where it is not black (first > last where it is black).
    struct FilteredRow {
        bool done;
        int first;
        int last;
    };
    struct RowSample {
        int texel;
        int weight;
    };
    void layOut(int width, int height, int layerCount, float insetStep);
    void prepareLayer(int layer, float low, float high);
    const FilteredRow& filteredRow(const unsigned char* capture, int layer, int row);
    std::uint8_t* filteredPixels(int layer, int row);
    // The loops work on up to 32 columns at a time: rows of filtered texels,
    // column weights and totals leave room past the window.
    int rowStride() const { return width_ + 32; }

    int weightSkew_;
    int width_ = 0;
    int height_ = 0;
    int layerCount_ = 0;
    float insetStep_ = 0;
    // The layers that add light, of layerCount_.
    int layers_ = 0;
    // Per layer: its alpha in 8 bits; the weight of every window column, and
    // the runs of columns between the same two texels (where each starts,
    // and its left texel); the texel and weight of every window row; and its
    // filtered texel rows (128 rows of rowStride() bytes).
    std::vector<unsigned> alpha8_;
    std::vector<std::uint16_t> columnWeight_;
    std::vector<int> runStart_;
    std::vector<int> runTexel_;
    std::vector<int> runCount_;
    std::vector<RowSample> rowSamples_;
    std::vector<std::uint8_t> filtered_;
    std::vector<FilteredRow> filteredRows_;
    // One row of totals, 16 bits a pixel.
    std::vector<std::uint16_t> totals_;
    std::vector<unsigned char> image_;
    std::vector<Span> litSpans_;
};

#endif
