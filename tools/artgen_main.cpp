// glimmora-artgen <output-dir>: draws the program's masks and icon and writes
// them as discs_mask.jpg, logo_mask.jpg, glimmora.ico and glimmora_icon.png.
// glimmora-artgen --icons <output-dir>: the icon for desktops, as
// glimmora-48.png, glimmora-128.png, glimmora-256.png and glimmora.svg.
// The output is the same, byte for byte, on every run.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/disc_art.h"
#include "tools/icon_art.h"
#include "tools/jpeg_encoding.h"
#include "tools/logo_art.h"

namespace {

// Chosen so both masks keep their soft edges clean and land between 13 and
// 20 KB.
const int discsQuality = 100;
const int logoQuality = 100;

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    if (!written) {
        std::fprintf(stderr, "%s: write failed\n", path.c_str());
    }
    return written;
}

bool writeText(const std::string& path, const std::string& text) {
    return writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// The 32-pixel drawing enlarged: desktops ask for these sizes.
int writeDesktopIcons(const std::string& dir) {
    const IndexedIcon drawn = drawMonitorIcon(32);
    bool ok = true;
    for (int size : {48, 128, 256})
        ok = writeFile(dir + "glimmora-" + std::to_string(size) + ".png",
                       encodeIconPng(scaleIcon(drawn, size))) &&
             ok;
    ok = writeText(dir + "glimmora.svg", encodeIconSvg(drawn)) && ok;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons")
        return writeDesktopIcons(std::string(argv[2]) + "/");
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--icons] <output-dir>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    GrayImage banner(512, 32);
    std::string error;
    if (!drawLogo(banner, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    bool ok = writeFile(dir + "discs_mask.jpg", encodeMaskJpeg(drawDiscStrip(), discsQuality));
    ok = writeFile(dir + "logo_mask.jpg", encodeMaskJpeg(banner, logoQuality)) && ok;
    const IndexedIcon large = drawMonitorIcon(32);
    ok = writeFile(dir + "glimmora.ico", encodeIconFile({large, drawMonitorIcon(16)})) && ok;
    ok = writeFile(dir + "glimmora_icon.png", encodeIconPng(large)) && ok;
    return ok ? 0 : 1;
}
