#include "render/glow_sum.h"

#include "render/glow.h"

#include <algorithm>
#include <cmath>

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

// 8-bit linear mix of a and b with b weighted weight/256, rounded.
inline unsigned mix(unsigned a, unsigned b, unsigned weight) {
    return (a * (256 - weight) + b * weight + 128) >> 8;
}

}  // namespace

void GlowSum::compute(const unsigned char* capture, int width, int height, int layerCount,
                      float insetStep) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    const size_t pixels = static_cast<size_t>(width) * height;
    total_.assign(pixels, 0);
    image_.resize(pixels);
    columnTexel_.resize(width);
    columnWeight_.resize(width);
    filtered_.resize(static_cast<size_t>(glowCaptureSize) * width);
    filteredRows_.resize(glowCaptureSize);

    forEachGlowLayer(layerCount, insetStep, [&](float s, float alpha) {
        const long alpha8 = std::lround(alpha * 255.0f);
        if (alpha8 > 0) addLayer(capture, s, 1 - s, static_cast<unsigned>(std::min(alpha8, 255L)));
    });
    for (size_t i = 0; i < pixels; ++i) {
        image_[i] = static_cast<unsigned char>(std::min<unsigned>(total_[i], 255));
    }
}

void GlowSum::prepareColumns(float low, float high) {
    for (int x = 0; x < width_; ++x) {
        const Sample sample = sampleAt(x, width_, low, high, weightSkew_);
        columnTexel_[x] = sample.texel;
        columnWeight_[x] = static_cast<std::uint16_t>(sample.weight);
    }
    for (FilteredRow& row : filteredRows_) row = {false, 1, 0};
}

// Filters texel row r across the window for the current layer's columns,
// once per layer, and notes where it is not black.
const GlowSum::FilteredRow& GlowSum::filteredRow(const unsigned char* capture, int r) {
    FilteredRow& row = filteredRows_[r];
    if (row.done) return row;
    row.done = true;
    const unsigned char* texel = capture + r * glowCaptureSize;
    std::uint8_t* out = &filtered_[static_cast<size_t>(r) * width_];
    int first = width_, last = -1;
    // Runs of pixels between the same two texels share their ends.
    for (int x = 0; x < width_;) {
        const int t = columnTexel_[x];
        int end = x + 1;
        while (end < width_ && columnTexel_[end] == t) ++end;
        const unsigned a = texel[t], b = texel[(t + 1) & texelMask];
        if (a == 0 && b == 0) {
            std::fill(out + x, out + end, 0);
        } else {
            for (int i = x; i < end; ++i) {
                out[i] = static_cast<std::uint8_t>(mix(a, b, columnWeight_[i]));
            }
            first = std::min(first, x);
            last = end - 1;
        }
        x = end;
    }
    row.first = first;
    row.last = last;
    return row;
}

void GlowSum::addLayer(const unsigned char* capture, float low, float high, unsigned alpha8) {
    prepareColumns(low, high);
    for (int y = 0; y < height_; ++y) {
        const Sample sample = sampleAt(y, height_, low, high, weightSkew_);
        const int r0 = sample.texel, r1 = (sample.texel + 1) & texelMask;
        const FilteredRow& row0 = filteredRow(capture, r0);
        const FilteredRow& row1 = filteredRow(capture, r1);
        const int first = std::min(row0.first, row1.first);
        const int last = std::max(row0.last, row1.last);
        if (first > last) continue;

        const std::uint8_t* below = &filtered_[static_cast<size_t>(r0) * width_];
        const std::uint8_t* above = &filtered_[static_cast<size_t>(r1) * width_];
        std::uint16_t* total = &total_[static_cast<size_t>(y) * width_];
        const std::uint16_t weight = static_cast<std::uint16_t>(sample.weight);
        const std::uint16_t rest = static_cast<std::uint16_t>(256 - sample.weight);
        const std::uint16_t a8 = static_cast<std::uint16_t>(alpha8);
        // Kept in 16 bits (every step fits) so that it vectorises 8 or 16 wide.
        for (int x = first; x <= last; ++x) {
            const std::uint16_t luminance =
                static_cast<std::uint16_t>(below[x] * rest + above[x] * weight + 128) >> 8;
            const std::uint16_t product = static_cast<std::uint16_t>(luminance * a8 + 128);
            total[x] = static_cast<std::uint16_t>(total[x] + ((product + (product >> 8)) >> 8));
        }
    }
}
