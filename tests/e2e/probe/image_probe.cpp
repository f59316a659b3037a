// Measures a snapshot for the end-to-end tests, so a shell script can tell
// what the real program drew:
//
//   glimmora_image_probe chunks FILE           chunk types and text entries, one per line
//   glimmora_image_probe size FILE             WIDTHxHEIGHT
//   glimmora_image_probe text FILE X0 Y0 X1 Y1 count and hash of overlay-coloured pixels
//                                              in the box (top-left origin, in overlay
//                                              units of 640 x 480)
//   glimmora_image_probe turn FILE DEGREES     mean difference between the picture and
//                                              itself turned about its centre
//   glimmora_image_probe mean FILE             mean channel value
//   glimmora_image_probe spread FILE           standard deviation of the luminance (0 for
//                                              a picture of one colour)
//   glimmora_image_probe diff FILE OTHER       mean difference per channel between two
//                                              pictures of the same size
//   glimmora_image_probe quadrants FILE        mean channel value of each quarter about the
//                                              centre: top left, top right, bottom left,
//                                              bottom right
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "support/png_reader.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: glimmora_image_probe chunks|size|text|turn|mean|spread|diff|quadrants "
                 "FILE [...]\n");
    return 2;
}

bool load(const char* path, PngPicture& picture) {
    if (readPngPicture(path, picture)) return true;
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
}

int printChunks(const char* path) {
    PngPicture picture;
    if (!load(path, picture)) return 1;
    for (const PngChunk& chunk : readPngChunks(path)) {
        if (chunk.type == "IHDR") {
            std::printf("IHDR %d %d %d %d %d\n", picture.width, picture.height, picture.bitDepth,
                        picture.colorType, picture.interlace);
        } else {
            std::printf("%s\n", chunk.type.c_str());
        }
    }
    for (const PngTextEntry& entry : picture.texts)
        std::printf("text %s=%s\n", entry.key.c_str(), entry.text.c_str());
    return 0;
}

// The overlay's text colour, (0.5, 0.5, 0.75) as the frame buffer holds it.
bool isTextColour(const unsigned char* pixel) {
    return pixel[0] == 128 && pixel[1] == 128 && pixel[2] == 191;
}

int probeText(const char* path, char** box) {
    PngPicture picture;
    if (!load(path, picture)) return 1;
    const double sx = picture.width / 640.0, sy = picture.height / 480.0;
    const int x0 = static_cast<int>(std::atof(box[0]) * sx),
              y0 = static_cast<int>(std::atof(box[1]) * sy);
    const int x1 = static_cast<int>(std::atof(box[2]) * sx),
              y1 = static_cast<int>(std::atof(box[3]) * sy);
    uint64_t hash = 1469598103934665603ULL;
    long count = 0;
    for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x) {
            if (!isTextColour(&picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3]))
                continue;
            ++count;
            hash = (hash ^ static_cast<uint64_t>((y - y0) * 4096 + (x - x0))) * 1099511628211ULL;
        }
    }
    std::printf("%ld %016llx\n", count, static_cast<unsigned long long>(hash));
    return 0;
}

// Luminance averaged over a 5 x 5 box, so the comparison sees the figure and
// not single pixels.
std::vector<float> blurredLuminance(const PngPicture& picture) {
    const int w = picture.width, h = picture.height;
    std::vector<float> lum(static_cast<size_t>(w) * h), out(lum.size());
    for (size_t i = 0; i < lum.size(); ++i)
        lum[i] = (picture.rgb[i * 3] + picture.rgb[i * 3 + 1] + picture.rgb[i * 3 + 2]) / 3.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            int n = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px < 0 || py < 0 || px >= w || py >= h) continue;
                    sum += lum[static_cast<size_t>(py) * w + px];
                    ++n;
                }
            out[static_cast<size_t>(y) * w + x] = sum / n;
        }
    }
    return out;
}

int probeTurn(const char* path, double degrees) {
    PngPicture picture;
    if (!load(path, picture)) return 1;
    const int w = picture.width, h = picture.height;
    const std::vector<float> lum = blurredLuminance(picture);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, size = std::min(w, h);
    const double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
    // Leave out the overlay's corner (top left) and the logo banner (bottom right).
    auto excluded = [w, h](double x, double y) {
        return (x < 0.45 * w && y < 0.35 * h) || (x > 0.6 * w && y > 0.85 * h);
    };
    double total = 0;
    long samples = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
            if (r < 0.08 * size || r > 0.45 * size) continue;
            const double tx = cx + dx * c - dy * s, ty = cy + dx * s + dy * c;
            if (excluded(x, y) || excluded(tx, ty)) continue;
            const int x0 = static_cast<int>(tx), y0 = static_cast<int>(ty);
            const double fx = tx - x0, fy = ty - y0;
            auto at = [&](int px, int py) { return lum[static_cast<size_t>(py) * w + px]; };
            const double turned = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                  (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
            total += std::fabs(lum[static_cast<size_t>(y) * w + x] - turned);
            ++samples;
        }
    }
    std::printf("%.3f\n", samples ? total / samples : 0.0);
    return 0;
}

int probeMean(const char* path) {
    PngPicture picture;
    if (!load(path, picture)) return 1;
    double sum = 0;
    for (unsigned char value : picture.rgb) sum += value;
    std::printf("%.3f\n", picture.rgb.empty() ? 0.0 : sum / picture.rgb.size());
    return 0;
}

int probeSpread(const char* path) {
    PngPicture picture;
    if (!load(path, picture)) return 1;
    const size_t pixels = picture.rgb.size() / 3;
    double sum = 0, squares = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const double lum =
            (picture.rgb[i * 3] + picture.rgb[i * 3 + 1] + picture.rgb[i * 3 + 2]) / 3.0;
        sum += lum;
        squares += lum * lum;
    }
    const double mean = pixels ? sum / pixels : 0.0;
    std::printf("%.3f\n", pixels ? std::sqrt(std::max(0.0, squares / pixels - mean * mean)) : 0.0);
    return 0;
}

int probeDiff(const char* path, const char* otherPath) {
    PngPicture picture, other;
    if (!load(path, picture) || !load(otherPath, other)) return 1;
    if (picture.width != other.width || picture.height != other.height) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", picture.width, picture.height,
                     other.width, other.height);
        return 1;
    }
    double total = 0;
    for (size_t i = 0; i < picture.rgb.size(); ++i)
        total += std::abs(static_cast<int>(picture.rgb[i]) - static_cast<int>(other.rgb[i]));
    std::printf("%.3f\n", picture.rgb.empty() ? 0.0 : total / picture.rgb.size());
    return 0;
}

int probeQuadrants(const char* path) {
    PngPicture picture;
    if (!load(path, picture)) return 1;
    const int w = picture.width, h = picture.height;
    double sums[4] = {0, 0, 0, 0};
    long counts[4] = {0, 0, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int quarter = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
            const unsigned char* pixel = &picture.rgb[(static_cast<size_t>(y) * w + x) * 3];
            sums[quarter] += (pixel[0] + pixel[1] + pixel[2]) / 3.0;
            ++counts[quarter];
        }
    for (int quarter = 0; quarter < 4; ++quarter)
        std::printf("%.3f%c", counts[quarter] ? sums[quarter] / counts[quarter] : 0.0,
                    quarter == 3 ? '\n' : ' ');
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    const char* path = argv[2];
    if (command == "chunks") return printChunks(path);
    if (command == "size") {
        PngPicture picture;
        if (!load(path, picture)) return 1;
        std::printf("%dx%d\n", picture.width, picture.height);
        return 0;
    }
    if (command == "text" && argc == 7) return probeText(path, argv + 3);
    if (command == "turn" && argc == 4) return probeTurn(path, std::atof(argv[3]));
    if (command == "mean") return probeMean(path);
    if (command == "spread") return probeSpread(path);
    if (command == "diff" && argc == 4) return probeDiff(path, argv[3]);
    if (command == "quadrants") return probeQuadrants(path);
    return usage();
}
