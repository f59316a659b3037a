#include "render/glow_sum.h"

#include "render/glow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The loops that touch every pixel are built for the processor's widest
// vectors as well as for any x86-64, and the loader picks one at start.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define GLIMMORA_WIDEST_VECTORS \
    __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define GLIMMORA_WIDEST_VECTORS
#endif

namespace {

const int texelMask = glowCaptureSize - 1;

// Where a pixel centre samples: the texel left of (or below) it and the
// weight, in 256ths, of the next one. GL_REPEAT wraps both into the texture.
struct Sample {
    int texel;
    int weight;
};

// A pixel at index (0 .. count-1) of a window side that one layer stretches
// the coordinates low .. high over, moved by skew 256ths of a texel.
Sample sampleAt(int index, int count, float low, float high, int skew) {
    const double coordinate = low + static_cast<double>(high - low) * (index + 0.5) / count;
    const long fixed = std::lround((coordinate * glowCaptureSize - 0.5) * 256) + skew;
    const long texel = fixed >= 0 ? fixed / 256 : -((-fixed + 255) / 256);
    return {static_cast<int>(texel & texelMask), static_cast<int>(fixed - texel * 256)};
}

// Sixteen 16-bit lanes, and sixteen bytes: what the filter works on at a
// time, in whatever registers the processor has.
typedef std::uint16_t Lanes16 __attribute__((vector_size(32)));
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
typedef std::uint16_t Lanes32 __attribute__((vector_size(64)));
typedef std::uint8_t Bytes32 __attribute__((vector_size(32)));

// One texel row (texels, glowCaptureSize bytes) filtered across the window:
// each run of columns between the same two texels a and b (runStart[k] to
// runStart[k + 1], texel runTexel[k]) mixed 8-bit linearly with b weighted
// weight/256, rounded. Writes in steps of sixteen columns, so up to fifteen
// bytes past the last column; each next run overwrites what the one before
// wrote past its end. Returns the columns where the row is not black.
GLIMMORA_WIDEST_VECTORS
void filterTexelRow(std::uint8_t* out, const unsigned char* texels, const int* runStart,
                    const int* runTexel, int runs, const std::uint16_t* weight, int* litFirst,
                    int* litLast) {
    int first = runStart[runs], last = -1;
    for (int k = 0; k < runs; ++k) {
        const int start = runStart[k], end = runStart[k + 1];
        const int t = runTexel[k];
        const std::uint16_t a = texels[t], b = texels[(t + 1) & texelMask];
        if (a == 0 && b == 0) {
            for (int x = start; x < end; x += 16) std::memset(out + x, 0, 16);
            continue;
        }
        if (first > start) first = start;
        last = end - 1;
        const Lanes16 a16 = a - Lanes16{}, b16 = b - Lanes16{};
        for (int x = start; x < end; x += 16) {
            Lanes16 w;
            std::memcpy(&w, weight + x, sizeof w);
            const Lanes16 mixed = (a16 * (256 - w) + b16 * w + 128) >> 8;
            const Bytes16 bytes = __builtin_convertvector(mixed, Bytes16);
            std::memcpy(out + x, &bytes, sizeof bytes);
        }
    }
    *litFirst = first;
    *litLast = last;
}

// Adds one layer's share to columns first .. last of a row of totals: the
// two filtered texel rows mixed with the row's weight and rounded, then
// times the layer's alpha, rounded. Every step fits 16 bits. Works in steps
// of thirty-two columns, so it reads and adds up to 31 columns past last;
// those hold black (or lie past the window), which adds nothing.
GLIMMORA_WIDEST_VECTORS
void addLayerRow(std::uint16_t* totals, const std::uint8_t* below, const std::uint8_t* above,
                 int first, int last, unsigned weight, unsigned alpha8) {
    const Lanes32 w = static_cast<std::uint16_t>(weight) + Lanes32{};
    const Lanes32 rest = static_cast<std::uint16_t>(256 - weight) + Lanes32{};
    const Lanes32 a8 = static_cast<std::uint16_t>(alpha8) + Lanes32{};
    for (int x = first; x <= last; x += 32) {
        Bytes32 low, high;
        std::memcpy(&low, below + x, sizeof low);
        std::memcpy(&high, above + x, sizeof high);
        const Lanes32 luminance = (__builtin_convertvector(low, Lanes32) * rest +
                                   __builtin_convertvector(high, Lanes32) * w + 128) >>
                                  8;
        const Lanes32 product = luminance * a8 + 128;
        Lanes32 total;
        std::memcpy(&total, totals + x, sizeof total);
        total += (product + (product >> 8)) >> 8;
        std::memcpy(totals + x, &total, sizeof total);
    }
}

GLIMMORA_WIDEST_VECTORS
void saturateRow(unsigned char* out, const std::uint16_t* totals, int count) {
    for (int x = 0; x < count; ++x) {
        out[x] = static_cast<unsigned char>(totals[x] < 255 ? totals[x] : 255);
    }
}

}  // namespace

void GlowSum::compute(const unsigned char* capture, int width, int height, int layerCount,
                      float insetStep) {
    if (width <= 0 || height <= 0) return;
    // Where each pixel samples depends only on the window and the layers:
    // worked out again only when they change.
    if (width != width_ || height != height_ || layerCount != layerCount_ ||
        insetStep != insetStep_) {
        layOut(width, height, layerCount, insetStep);
    }
    // Texel rows are filtered afresh for each capture.
    std::fill(filteredRows_.begin(), filteredRows_.end(), FilteredRow{false, 1, 0});

    for (int y = 0; y < height; ++y) {
        std::fill(totals_.begin(), totals_.begin() + width, 0);
        Span lit{width, -1};
        for (int layer = 0; layer < layers_; ++layer) {
            const RowSample sample = rowSamples_[static_cast<size_t>(layer) * height + y];
            const int r0 = sample.texel, r1 = (sample.texel + 1) & texelMask;
            const FilteredRow& row0 = filteredRow(capture, layer, r0);
            const FilteredRow& row1 = filteredRow(capture, layer, r1);
            const int first = std::min(row0.first, row1.first);
            const int last = std::max(row0.last, row1.last);
            if (first > last) continue;
            addLayerRow(totals_.data(), filteredPixels(layer, r0), filteredPixels(layer, r1), first,
                        last, static_cast<unsigned>(sample.weight), alpha8_[layer]);
            lit.first = std::min(lit.first, first);
            lit.last = std::max(lit.last, last);
        }
        saturateRow(&image_[static_cast<size_t>(y) * width], totals_.data(), width);
        litSpans_[y] = lit;
    }
}

void GlowSum::layOut(int width, int height, int layerCount, float insetStep) {
    width_ = width;
    height_ = height;
    layerCount_ = layerCount;
    insetStep_ = insetStep;
    image_.resize(static_cast<size_t>(width) * height);
    litSpans_.resize(height);
    totals_.resize(static_cast<size_t>(rowStride()));

    // The layers that add anything: an alpha that rounds to 0 adds nothing.
    alpha8_.clear();
    std::vector<float> low;
    forEachGlowLayer(layerCount, insetStep, [&](float s, float alpha) {
        const long alpha8 = std::lround(alpha * 255.0f);
        if (alpha8 <= 0) return;
        alpha8_.push_back(static_cast<unsigned>(std::min(alpha8, 255L)));
        low.push_back(s);
    });
    layers_ = static_cast<int>(alpha8_.size());
    columnWeight_.assign(static_cast<size_t>(layers_) * rowStride(), 0);
    runStart_.resize(static_cast<size_t>(layers_) * (width + 1));
    runTexel_.resize(static_cast<size_t>(layers_) * (width + 1));
    runCount_.resize(layers_);
    rowSamples_.resize(static_cast<size_t>(layers_) * height);
    filtered_.resize(static_cast<size_t>(layers_) * glowCaptureSize * rowStride());
    filteredRows_.resize(static_cast<size_t>(layers_) * glowCaptureSize);
    for (int layer = 0; layer < layers_; ++layer) {
        prepareLayer(layer, low[layer], 1 - low[layer]);
    }
}

void GlowSum::prepareLayer(int layer, float low, float high) {
    std::uint16_t* weight = &columnWeight_[static_cast<size_t>(layer) * rowStride()];
    int* runStart = &runStart_[static_cast<size_t>(layer) * (width_ + 1)];
    int* runTexel = &runTexel_[static_cast<size_t>(layer) * (width_ + 1)];
    int runs = 0;
    for (int x = 0; x < width_; ++x) {
        const Sample sample = sampleAt(x, width_, low, high, weightSkew_);
        if (runs == 0 || runTexel[runs - 1] != sample.texel) {
            runStart[runs] = x;
            runTexel[runs++] = sample.texel;
        }
        weight[x] = static_cast<std::uint16_t>(sample.weight);
    }
    runStart[runs] = width_;
    runCount_[layer] = runs;
    RowSample* rows = &rowSamples_[static_cast<size_t>(layer) * height_];
    for (int y = 0; y < height_; ++y) {
        const Sample sample = sampleAt(y, height_, low, high, weightSkew_);
        rows[y] = {sample.texel, sample.weight};
    }
}

std::uint8_t* GlowSum::filteredPixels(int layer, int row) {
    return &filtered_[(static_cast<size_t>(layer) * glowCaptureSize + row) * rowStride()];
}

// Filters texel row r across the window for one layer's columns, once per
// layer and compute, and notes where it is not black.
const GlowSum::FilteredRow& GlowSum::filteredRow(const unsigned char* capture, int layer, int r) {
    FilteredRow& row = filteredRows_[static_cast<size_t>(layer) * glowCaptureSize + r];
    if (row.done) return row;
    row.done = true;
    const size_t runs = static_cast<size_t>(layer) * (width_ + 1);
    filterTexelRow(filteredPixels(layer, r), capture + r * glowCaptureSize, &runStart_[runs],
                   &runTexel_[runs], runCount_[layer],
                   &columnWeight_[static_cast<size_t>(layer) * rowStride()], &row.first, &row.last);
    return row;
}
