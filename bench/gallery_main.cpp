// glimmora-gallery: the README's pictures, drawn by the program's own scene.
// tools/gallery.sh runs it and makes the animation from its frames.
#include <cstdio>
#include <string>

#include "gallery.h"
#include "freed_memory.h"

namespace {

const char* const usage =
    "usage: glimmora-gallery STILLS_DIR [FRAMES_DIR]\n"
    "  writes the stills as STILLS_DIR/<name>.png and, when FRAMES_DIR is given,\n"
    "  the animation's frames as FRAMES_DIR/frame-NNN.png; both directories must exist\n";

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();
    if (argc < 2 || argc > 3 || std::string(argv[1]).empty() || std::string(argv[1])[0] == '-') {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    GalleryTarget target;
    target.stillsDirectory = argv[1];
    if (argc == 3) target.framesDirectory = argv[2];
    std::string error;
    if (!renderGallery(target, error)) {
        std::fprintf(stderr, "glimmora-gallery: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
