#include "gallery.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/frame_driver.h"
#include "app/gl_window.h"
#include "app/shell_start.h"
#include "app/text_overlay.h"
#include "app/window_proc.h"
#include "assets/snapshot.h"
#include "render/kaleidoscope.h"
#include "support/headless_gl.h"
#include "support/manual_clock.h"

namespace {

const int64_t gallerySeedSeconds = 7;
const double secondsPerFrame = 1.0 / 30.0;
const int heroWidth = 1280;
const int heroHeight = 720;
const int thumbnailWidth = 480;
const int thumbnailHeight = 270;

std::vector<int> repeated(int keyCode, int times) { return std::vector<int>(times, keyCode); }

std::vector<int> joined(std::vector<int> first, const std::vector<int>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A window of the program in the headless context: the shell's records, set
// up as the program's entry sets them, with a scene and the overlay font on
// the gallery's clock. Keys and frames go through the shell's own key
// handling and drawing.
class GallerySession {
public:
    GallerySession(int width, int height) : clock_(gallerySeedSeconds), gl_(width, height) {
        if (!gl_.ok()) return;
        startShell(ShellStart{nullptr, width, height, 0}, application_, window_);
        // The Linux fonts need no window of their own: any device context
        // value will do.
        window_.deviceContext = reinterpret_cast<HDC>(0x6a11);
        SceneOptions options;
        options.time = clock_.source();
        window_.scene = new Kaleidoscope(width, height, options);
        overlayFont = new BitmapFont(overlayFaceName, overlayPoints, FW_NORMAL);
    }
    ~GallerySession() {
        if (!gl_.ok()) return;
        delete overlayFont;
        overlayFont = nullptr;
        delete window_.scene;
        currentWindow = nullptr;
    }
    GallerySession(const GallerySession&) = delete;
    GallerySession& operator=(const GallerySession&) = delete;

    bool ok() const { return window_.scene != nullptr; }
    const Kaleidoscope& scene() const { return *window_.scene; }

    void press(int keyCode) { pressKey(window_, keyCode); }

    // Draws the next frame as the window shows it.
    void drawFrame() {
        ++frame_;
        clock_.setSeconds(frame_ * secondsPerFrame);
        drawWindowContents(window_);
        glFinish();
    }

    bool writePicture(const std::string& path) const {
        const std::vector<unsigned char> pixels = gl_.readPixels();
        return writePngFile(path.c_str(), gl_.width(), gl_.height(), pixels.data());
    }

private:
    ManualClock clock_;
    HeadlessGl gl_;
    AppInstance application_{};
    GlWindow window_{};
    int frame_ = 0;
};

bool renderStill(const GalleryStill& still, const GalleryTarget& target, std::string& error) {
    GallerySession session(still.width, still.height);
    if (!session.ok()) {
        error = "no headless GL context (EGL surfaceless) for " + still.name;
        return false;
    }
    for (int keyCode : still.keys) session.press(keyCode);
    session.drawFrame();
    const std::string path = target.stillsDirectory + "/" + still.name + ".png";
    if (!session.writePicture(path)) {
        error = "cannot write " + path;
        return false;
    }
    const Kaleidoscope& scene = session.scene();
    std::printf("%s %dx%d reflections=%.2f mirrors=%s glow=%s\n", path.c_str(), still.width,
                still.height, static_cast<double>(scene.nbrReflections),
                scene.mirrorsOff ? "off" : "on", scene.glowOff ? "off" : "on");
    return true;
}

bool renderAnimation(const GalleryAnimation& animation, const GalleryTarget& target,
                     std::string& error) {
    GallerySession session(animation.width, animation.height);
    if (!session.ok()) {
        error = "no headless GL context (EGL surfaceless) for the animation";
        return false;
    }
    for (int picture = 0; picture < animation.frames; ++picture) {
        const int framesBefore = picture == 0 ? 1 : animation.step;
        for (int frame = 0; frame < framesBefore; ++frame) session.drawFrame();
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%03d.png", picture);
        const std::string path = target.framesDirectory + name;
        if (!session.writePicture(path)) {
            error = "cannot write " + path;
            return false;
        }
    }
    std::printf("%s/frame-*.png %dx%d frames=%d\n", target.framesDirectory.c_str(), animation.width,
                animation.height, animation.frames);
    return true;
}

}  // namespace

std::vector<GalleryStill> galleryStills() {
    const int w = thumbnailWidth;
    const int h = thumbnailHeight;
    return {
        {"default", heroWidth, heroHeight, {}},
        {"glow-off", w, h, {'S'}},
        {"mirrors-off", w, h, {'M'}},
        {"digit-1", w, h, {'1'}},
        {"digit-8", w, h, {'8'}},
        // From 10 reflections the arrows step by 0.1 below 12 and by a
        // 0.14285 degree wedge above: 40 steps down reach 6, 125 up reach 24.
        {"reflections-6", w, h, repeated(VK_LEFT, 40)},
        {"reflections-24", w, h, repeated(VK_RIGHT, 125)},
        {"reflections-7.5", w, h, joined({'2'}, repeated(VK_RIGHT, 5))},
        // The overlay's text keeps its size in pixels: the large window
        // leaves it clear of the figure.
        {"statistics", heroWidth, heroHeight, joined({'2', 'T'}, repeated(VK_RIGHT, 5))},
    };
}

bool renderGallery(const GalleryTarget& target, std::string& error) {
    for (const GalleryStill& still : galleryStills())
        if (!renderStill(still, target, error)) return false;
    if (target.framesDirectory.empty()) return true;
    return renderAnimation(GalleryAnimation(), target, error);
}
