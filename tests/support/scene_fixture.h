#ifndef GLIMMORA_TESTS_SCENE_FIXTURE_H
#define GLIMMORA_TESTS_SCENE_FIXTURE_H

#include <memory>

#include "render/kaleidoscope.h"
#include "support/headless_gl.h"
#include "support/manual_clock.h"

// Sets what the keys set: the reflection count with its wedge angle, the
// mirrors and the glow.
inline void setView(Kaleidoscope& scene, float reflections, bool mirrors, bool glow) {
    scene.nbrReflections = reflections;
    scene.wedgeAngle = 360.0f / reflections;
    scene.mirrorsOff = !mirrors;
    scene.glowOff = !glow;
}

// A real scene in a headless GL context, on a manual clock with a fixed seed,
// so the same frames come out every run. The scene takes the given options
// with the fixture's clock as its time source.
struct SceneFixture {
    ManualClock clock;
    HeadlessGl gl;
    std::unique_ptr<Kaleidoscope> scene;

    SceneFixture(int width, int height, SceneOptions options = SceneOptions(),
                 int64_t seedSeconds = 7)
        : clock(seedSeconds), gl(width, height) {
        options.time = clock.source();
        if (gl.ok()) scene.reset(new Kaleidoscope(width, height, options));
    }

    // The mirror state of the given reflection count at its wedge angle.
    MirrorState mirrorStateFor(float reflections) {
        MirrorState state{};
        scene->nbrReflections = reflections;
        scene->updateMirrorState(&state, 360.0f / reflections);
        return state;
    }

    // Renders the frame at the given time, as the frame driver would.
    void renderAt(double seconds, unsigned int flags = renderMirroredFlag) {
        clock.setSeconds(seconds);
        scene->render(flags);
    }
};

#endif
