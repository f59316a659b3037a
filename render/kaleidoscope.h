#ifndef GLIMMORA_RENDER_KALEIDOSCOPE_H
#define GLIMMORA_RENDER_KALEIDOSCOPE_H

#include "render/frame_work.h"
#include "render/glow.h"
#include "render/glow_sum_check.h"
#include "render/mirror_state.h"
#include "render/opengl.h"
#include "render/scene_options.h"

struct TileField;
class TileBatch;
class FastGlowLayers;
class PixelCentreTest;

// Bit of render's flags that asks for the reflected halves of the wedges.
const unsigned int renderMirroredFlag = 0x10000;

// The sleep after each frame of a new scene, in milliseconds; also the pace
// of a window that has no scene.
const int initialFrameDelayMs = 41;

// The scene: one per GL window. Owns the mirror state, the tile field and the
// frame-rate state, holds the user's settings and draws one frame per render.
struct Kaleidoscope {
    MirrorState mirror;
    TileField* tileField;
    int width;
    int height;
    MirrorState* ms;
    bool drawMirrored;
    float fps;
    float timeSeconds;
    float lastFpsTime;
    int frameCount;
    int targetFps;
    int frameDelayMs;
    bool mirrorsOff;
    bool glowOff;
    float wedgeAngle;
    float nbrReflections;

    // What the scene was made with. Tests may switch the path between frames.
    SceneOptions options;
    // How the fast path adds the glow: the options' method, or the one chosen
    // for the driver (chooseFastGlowMethod) at the first frame with the glow.
    FastGlowMethod glowMethod = FastGlowMethod::litRuns;
    // What the check of the glow sum found then.
    GlowSumCheck glowSumCheck;
    // The time of the scene's own work, added up while options.countWork.
    FrameWork work;

    // Needs a current GL context.
    explicit Kaleidoscope(int width, int height, const SceneOptions& options = SceneOptions());
    ~Kaleidoscope();
    Kaleidoscope(const Kaleidoscope&) = delete;
    Kaleidoscope& operator=(const Kaleidoscope&) = delete;

    void reshape(int width, int height);
    void render(unsigned int flags);
    void update();
    void toggleMirrors();
    void toggleGlow();
    void handleKey(int keyCode);

    // Mirror geometry and wedges.
    void updateMirrorState(MirrorState* state, float angle);
    void drawWedges(MirrorState* state, bool withLogo);

    // Glow pass: the capture returns what its frame's layers take.
    GlowCapture captureGlow(MirrorState* state);
    void drawGlowLayers(const GlowCapture& capture, int layerCount, float insetStep);

    // Frame clock.
    void startClock();
    void tickClock();

    void saveSnapshot();

private:
    void applyProjection(int width, int height);
    // The clear that starts a frame: all of it on the literal path, what the
    // frame reads on the fast one.
    void clearForFrame(bool glowRuns);
    void setUpGlow();
    // Points the process-wide tile field and glow texture at this scene's.
    void makeCurrentScene();
    GLuint ownGlowTexture = 0;
    void chooseGlowMethod();
    bool glowMethodPending = false;

    // The fast frame: the tiles of the frame as vertex arrays, current from
    // render's tile update to its last wedges (drawn alone, the wedges build
    // them afresh).
    TileBatch* tileBatch = nullptr;
    bool tileBatchCurrent = false;
    // The fast glow layers' working memory; without it the layers are drawn
    // whole.
    FastGlowLayers* fastGlow = nullptr;
    bool batchedWedges() const;
    void prepareTileBatch(const MirrorState& state, const PixelCentreTest& field);
    void drawWedgeCopy(bool partial, const PixelCentreTest& copy);
};

// Whether the driver offers what the glow needs; set by every construction.
extern bool glowSupported;
// The 128 x 128 texture the glow captures into.
extern GLuint glowTexture;

#endif
