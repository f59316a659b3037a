#include "render/kaleidoscope.h"

#include <cstring>
#include <limits>
#include <new>

#include "pattern/random.h"
#include "pattern/tile_field.h"
#include "render/frame_clock.h"
#include "render/glow_fast.h"
#include "render/reflections.h"
#include "render/tile_batch.h"

bool glowSupported = false;
GLuint glowTexture = 0;

namespace {

bool driverOffersGlow() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) return false;
    return std::strstr(extensions, "GL_EXT_compiled_vertex_array") != nullptr &&
           std::strstr(extensions, "GL_ARB_multitexture") != nullptr;
}

// Only 256 seeds ever occur: the calendar second modulo 256.
void seedFromCalendar(const TimeSource& time) {
    int64_t seconds = time.calendarSeconds();
    seedRandom(static_cast<unsigned int>(static_cast<int>(seconds % 256)));
    nextRandom();
}

}  // namespace

Kaleidoscope::Kaleidoscope(int width_, int height_, const SceneOptions& options_)
    : tileField(nullptr), options(options_) {
    work.counting = options.countWork;
    seedFromCalendar(options.time);

    width = width_;
    height = height_;
    targetFps = targetFramesPerSecond;
    frameDelayMs = initialFrameDelayMs;
    mirrorsOff = false;
    glowOff = false;
    nbrReflections = defaultReflections;
    wedgeAngle = wedgeAngleFor(nbrReflections);
    ms = &mirror;
    updateMirrorState(ms, wedgeAngle);
    applyProjection(width, height);

    drawMirrored = true;
    frameCount = 0;
    lastFpsTime = 0;
    timeSeconds = 0;
    startClock();  // sets fps

    tileField = new (std::nothrow) TileField(this);
    if (tileField) tileField->setup();
    // Without these the wedges are drawn tile by tile and the glow layers
    // whole.
    // Where tiles keep one filter, none counts as magnified.
    const double margin =
        options.magnifiedTilesOwnFilter
            ? magnificationMarginFor(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
            : std::numeric_limits<double>::infinity();
    tileBatch = new (std::nothrow) TileBatch(&work, margin);
    fastGlow = new (std::nothrow) FastGlowLayers(&work);

    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    setUpGlow();
}

Kaleidoscope::~Kaleidoscope() {
    delete fastGlow;
    delete tileBatch;
    delete tileField;
}

void Kaleidoscope::setUpGlow() {
    glowSupported = driverOffersGlow();
    if (!glowSupported) return;
    // Until the first frame with the glow decides it (chooseGlowMethod).
    glowMethod = options.glowMethod.value_or(FastGlowMethod::litRuns);
    glowMethodPending = true;
    // GL copies the zero image in; nothing of ours needs to stay allocated.
    static const unsigned char zeroImage[glowCaptureSize * glowCaptureSize * 4] = {};
    glGenTextures(1, &glowTexture);
    ownGlowTexture = glowTexture;
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, glowCaptureSize, glowCaptureSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, zeroImage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
}

void Kaleidoscope::reshape(int width_, int height_) {
    // A window squashed to nothing keeps the last good size and projection.
    if (width_ <= 0 || height_ <= 0) return;
    width = width_;
    height = height_;
    applyProjection(width, height);
}

void Kaleidoscope::applyProjection(int viewWidth, int viewHeight) {
    if (viewWidth <= 0 || viewHeight <= 0) return;
    glViewport(0, 0, viewWidth, viewHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, static_cast<double>(viewWidth) / static_cast<double>(viewHeight), 1.0,
                   20.0);
    glMatrixMode(GL_MODELVIEW);
}

// Decided at the first fast frame that draws the glow, before its clear wipes
// what the check of the sum drew: a scene's window is on the screen before
// the scene is built, and the check would hold back the first picture.
void Kaleidoscope::chooseGlowMethod() {
    glowMethodPending = false;
    const FastGlowChoice choice = chooseFastGlowMethod(options.glowMethod, width, height);
    glowMethod = choice.method;
    glowSumCheck = choice.check;
}

// One scene per process is the rule, but a screen saver draws one on each
// monitor: the scene drawn is the one its tiles and glow work with.
void Kaleidoscope::makeCurrentScene() {
    currentTileField = tileField;
    if (glowSupported) glowTexture = ownGlowTexture;
}

void Kaleidoscope::render(unsigned int flags) {
    makeCurrentScene();
    drawMirrored = (flags & renderMirroredFlag) != 0 && !mirrorsOff;

    const bool glowRuns = glowSupported && !glowOff;
    if (glowMethodPending && glowRuns && options.path == FramePath::fast) chooseGlowMethod();
    glDrawBuffer(GL_BACK);
    clearForFrame(glowRuns);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 5.5, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    update();
    updateMirrorState(ms, wedgeAngle);
    // The capture and the visible wedges show the same tiles: build them once.
    if (batchedWedges()) {
        tileBatch->build(*tileField);
        tileBatchCurrent = true;
    }

    GlowCapture capture;
    if (glowRuns) capture = captureGlow(ms);
    // The program's sum of the layers needs only the capture: it is made
    // while the wedges go to the driver.
    if (fastGlow && !capture.image.empty() && glowMethod == FastGlowMethod::summedImage &&
        options.sumGlowOnThread) {
        fastGlow->startSum(capture.image, glowLayerCount, glowInsetStep, width, height);
    }
    drawWedges(ms, true);
    if (glowRuns) drawGlowLayers(capture, glowLayerCount, glowInsetStep);
    tileBatchCurrent = false;
    glFlush();
}

// The literal frame clears colour and depth. The fast frame clears only what
// it reads before it is drawn over:
//  - with the glow, nothing here: the capture clears its own corner, and the
//    whole frame, depth too, once it has read the corner back;
//  - without it, the colour: nothing in such a frame is depth-tested (the
//    tile field switches the test off and the frame leaves it off, so the
//    overlay is drawn without it too), so its depth buffer is never read.
void Kaleidoscope::clearForFrame(bool glowRuns) {
    if (options.path != FramePath::fast) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (!glowRuns) {
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void Kaleidoscope::update() {
    FrameWorkSpan span(&work);
    tickClock();
    if (tileField) tileField->update();
}

void Kaleidoscope::toggleMirrors() { mirrorsOff = !mirrorsOff; }

void Kaleidoscope::toggleGlow() { glowOff = !glowOff; }
