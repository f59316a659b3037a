#include <gtest/gtest.h>

#include <vector>

#include "pattern/tile_field.h"
#include "support/gl_state.h"
#include "support/scene_fixture.h"

namespace {

struct CopyCount {
    int direct = 0;    // polygons that keep their counter-clockwise winding
    int mirrored = 0;  // polygons whose winding the mirror reversed
};

// Counts the tile quads drawWedges sends through GL, by the winding they have
// on screen, using feedback mode (which records what survives clipping; Mesa
// feeds each quad back as two triangles, so halves are counted).
CopyCount countCopies(Kaleidoscope& scene, MirrorState* state) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    scene.drawWedges(state, false);
    const GLint used = glRenderMode(GL_RENDER);
    CopyCount count;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const GLint vertices = static_cast<GLint>(buffer[i++]);
        double area = 0;
        for (GLint v = 0; v < vertices; ++v) {
            const GLfloat* a = &buffer[i + 2 * v];
            const GLfloat* b = &buffer[i + 2 * ((v + 1) % vertices)];
            area += a[0] * b[1] - b[0] * a[1];
        }
        i += 2 * vertices;
        const int halves = vertices == 3 ? 1 : 2;
        (area > 0 ? count.direct : count.mirrored) += halves;
    }
    count.direct /= 2;
    count.mirrored /= 2;
    return count;
}

// A projection wide enough that no tile of any copy leaves the view, and
// planes that keep everything, so each copy shows all its tiles.
void seeEverything(MirrorState& state) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -100, 100, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const double keepAll[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        state.plane0[i] = state.plane1[i] = keepAll[i];
        state.partialPlane0[i] = state.partialPlane1[i] = keepAll[i];
    }
}

}  // namespace

class WedgesTest : public ::testing::Test {
protected:
    SceneFixture fixture{64, 64};
    Kaleidoscope& scene() { return *fixture.scene; }
};

// Whole and partial counts: the pairs of passes give every wedge one copy,
// direct or mirrored.
TEST_F(WedgesTest, MirroredPassesDrawOneCopyPerWedge) {
    ASSERT_TRUE(fixture.gl.ok());
    const struct {
        float reflections;
        int wedges;
        int direct;
        int mirrored;
    } cases[] = {{9, 9, 4, 5}, {10.3f, 11, 5, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reflections);
        MirrorState state = fixture.mirrorStateFor(c.reflections);
        ASSERT_EQ(state.nbrRef, c.wedges);
        seeEverything(state);
        scene().drawMirrored = true;
        CopyCount count = countCopies(scene(), &state);
        EXPECT_EQ(count.direct, c.direct * tileCount);
        EXPECT_EQ(count.mirrored, c.mirrored * tileCount);
    }
}

TEST_F(WedgesTest, MirrorsOffDrawOneUnclippedCopy) {
    ASSERT_TRUE(fixture.gl.ok());
    MirrorState state = fixture.mirrorStateFor(10);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -100, 100, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    scene().drawMirrored = false;
    // The real planes stay: were they enabled, most tiles would be cut away.
    CopyCount count = countCopies(scene(), &state);
    EXPECT_EQ(count.direct, tileCount);
    EXPECT_EQ(count.mirrored, 0);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
}

TEST_F(WedgesTest, LeavesMatrixFrontFaceAndClipPlanesAsBefore) {
    ASSERT_TRUE(fixture.gl.ok());
    MirrorState state = fixture.mirrorStateFor(10.3f);
    scene().drawMirrored = true;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    const MatrixPair before = MatrixPair::current();

    scene().drawWedges(&state, true);

    EXPECT_TRUE(matricesAsBefore(before));
    EXPECT_EQ(integerState(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(switchedAs({{GL_CLIP_PLANE0, false},
                            {GL_CLIP_PLANE1, false},
                            {GL_BLEND, false},
                            {GL_TEXTURE_2D, false}}));
    EXPECT_TRUE(noGlError());
}

TEST_F(WedgesTest, NoWedgeCountDrawsNoCopy) {
    ASSERT_TRUE(fixture.gl.ok());
    MirrorState state{};
    scene().updateMirrorState(&state, 0.0f);
    seeEverything(state);
    scene().drawMirrored = true;
    CopyCount count = countCopies(scene(), &state);
    EXPECT_EQ(count.direct + count.mirrored, 0);
}
