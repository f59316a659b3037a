#ifndef GLIMMORA_TESTS_HEADLESS_GL_H
#define GLIMMORA_TESTS_HEADLESS_GL_H

#include <vector>

// A GL context with a double-buffered-like RGBA + 16-bit depth drawable of the
// given size, on Mesa's surfaceless EGL platform: no X server needed.
class HeadlessGl {
public:
    HeadlessGl(int width, int height);
    ~HeadlessGl();
    HeadlessGl(const HeadlessGl&) = delete;
    HeadlessGl& operator=(const HeadlessGl&) = delete;

    // Whether this process has set up the EGL display. Mesa keeps it, with
    // its rasteriser threads, for the whole process; a child forked after
    // that inherits the display without the threads and cannot draw.
    static bool displayInThisProcess();

    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // RGB bytes of the colour buffer GL reads by default, bottom row first.
    std::vector<unsigned char> readPixels() const;

private:
    bool ok_ = false;
    int width_;
    int height_;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};

#endif
