// The README's pictures, drawn by the real scene in a headless GL context on
// a fixed seed and a clock that advances 1/30 s per frame, so that the same
// pictures come out of every run on the same driver.
#ifndef GLIMMORA_BENCH_GALLERY_H
#define GLIMMORA_BENCH_GALLERY_H

#include <string>
#include <vector>

// One still: the first frame a user sees who starts the program in a window
// of the given size and presses `keys` in order before it is drawn (virtual
// key codes; T shows the statistics overlay, every other key goes to the
// scene).
struct GalleryStill {
    std::string name;  // file name without ".png"
    int width;
    int height;
    std::vector<int> keys;
};

// The stills of the README: the default view and the statistics overlay at
// 1280 x 720, and at 480 x 270 each of the keys S and M, two digits and the
// arrows to 6, 24 and a fractional count of reflections.
std::vector<GalleryStill> galleryStills();

// The looping animation: `frames` pictures of the default view from the
// first frame on, one for every `step` frames drawn (the clock advances
// 1/30 s a frame).
struct GalleryAnimation {
    int width = 480;
    int height = 270;
    int frames = 60;
    int step = 2;  // 15 pictures a second
};

// Where the pictures go.
struct GalleryTarget {
    std::string stillsDirectory;  // <name>.png for every still
    std::string framesDirectory;  // frame-000.png ... of the animation; empty for none
};

// Renders every still and the animation's frames into the target's
// directories (which must exist), with one line for each on standard output.
// On failure returns false with the reason.
bool renderGallery(const GalleryTarget& target, std::string& error);

#endif
