// The kaleidoscope itself: the wedge geometry of a frame and the rotated and
// mirrored copies of the tile field, each held to its wedge by two clip planes.
#include <cmath>

#include "pattern/tile_field.h"
#include "render/kaleidoscope.h"
#include "render/pixel_centres.h"
#include "render/tile_batch.h"

namespace {

void setPlane(double plane[4], double a, double b) {
    plane[0] = a;
    plane[1] = b;
    plane[2] = 0;
    plane[3] = 0;
}

void setPlaneAtDegrees(double plane[4], double degrees) {
    double radians = degrees * degToRad;
    setPlane(plane, std::cos(radians), std::sin(radians));
}

void copyPlane(double to[4], const double from[4]) {
    for (int i = 0; i < 4; ++i) to[i] = from[i];
}

// trunc(360 / angle) when it is a number an int can hold; otherwise no wedge
// can be drawn (an angle of 0, or one that is not finite).
bool wholeWedges(double angle, int& count) {
    double quotient = 360.0 / angle;
    if (!std::isfinite(quotient) || quotient >= 2147483647.0 || quotient <= -2147483648.0)
        return false;
    count = static_cast<int>(quotient);
    return true;
}

void giveClipPlanes(const double plane0[4], const double plane1[4]) {
    glClipPlane(GL_CLIP_PLANE0, plane0);
    glClipPlane(GL_CLIP_PLANE1, plane1);
}

}  // namespace

void Kaleidoscope::updateMirrorState(MirrorState* state, float angle) {
    const double theta = angle;
    state->angle = angle;

    setPlane(state->plane0, 1, 0);
    // The second edge of the base wedge faces the direction theta + 180.
    setPlaneAtDegrees(state->plane1, (theta + 270.0) - 90.0);

    int whole = 0;
    if (!wholeWedges(theta, whole)) {
        state->nbrRef = 0;
        state->isPartial = false;
        return;
    }
    const double fraction = nbrReflections - std::trunc(static_cast<double>(nbrReflections));
    state->nbrRef = whole;
    if (360.0 - whole * theta > 0.9 || fraction > 0.001) state->nbrRef = whole + 1;

    if (!(fraction > 0.001)) {
        state->isPartial = false;
        return;
    }
    state->isPartial = true;
    const float partialAngle = static_cast<float>(fraction * theta);
    if (state->nbrRef % 2 != 0) {
        // Odd: the mirrored copy of the last pass keeps the base wedge's end.
        setPlaneAtDegrees(state->partialPlane0, theta - partialAngle + 360.0);
        copyPlane(state->partialPlane1, state->plane1);
    } else {
        // Even: the direct copy of the last pass keeps the base wedge's start.
        setPlane(state->partialPlane0, 1, 0);
        setPlaneAtDegrees(state->partialPlane1, (partialAngle + 270.0) - 90.0);
    }
}

bool Kaleidoscope::batchedWedges() const {
    return options.path == FramePath::fast && tileBatch && tileField;
}

void Kaleidoscope::prepareTileBatch(const MirrorState& state, const PixelCentreTest& field) {
    if (!tileBatchCurrent) tileBatch->build(*tileField);
    tileBatch->selectTiles(state, field);
}

// One copy of the field: one by one on the literal path; on the fast path
// the tiles whose piece of the copy's wedge covers a pixel where the copy
// lands, or all of them when no clip plane is on.
void Kaleidoscope::drawWedgeCopy(bool partial, const PixelCentreTest& copy) {
    if (!batchedWedges()) {
        tileField->drawTiles();
    } else if (!drawMirrored) {
        tileBatch->drawAll();
    } else if (partial) {
        tileBatch->drawPartialWedge(copy);
    } else {
        tileBatch->drawBaseWedge(copy);
    }
}

void Kaleidoscope::drawWedges(MirrorState* state, bool withLogo) {
    if (!tileField) return;
    const bool batched = batchedWedges();
    glPushMatrix();
    tileField->beginDraw(withLogo);
    // Where the field lands, read from GL once; each copy turns it. Without
    // the mirrors the field is drawn whole, once, and the test only tells
    // which tiles are magnified.
    const PixelCentreTest field =
        batched ? PixelCentreTest::current() : PixelCentreTest::countingEverything();
    if (batched) {
        prepareTileBatch(*state, field);
        tileBatch->beginArrays();
    }
    if (drawMirrored) {
        glEnable(GL_CLIP_PLANE0);
        glEnable(GL_CLIP_PLANE1);
    }

    const int count = state->nbrRef;
    for (int i = 0; i < count; i += 2) {
        glPushMatrix();
        const float degrees = i * state->angle;
        glRotatef(degrees, 0, 0, 1);
        glFrontFace(GL_CCW);
        if (i + 1 < count) {
            const bool partial = state->isPartial && i + 2 == count;
            giveClipPlanes(partial ? state->partialPlane0 : state->plane0,
                           partial ? state->partialPlane1 : state->plane1);
            drawWedgeCopy(partial, field.turned(degrees, false));
        }
        if (!drawMirrored) {
            glPopMatrix();
            break;
        }
        // The mirror reverses every tile's winding; culling would hide it.
        glScalef(-1, 1, 1);
        glFrontFace(GL_CW);
        const bool partial = state->isPartial && i + 1 == count;
        giveClipPlanes(partial ? state->partialPlane0 : state->plane0,
                       partial ? state->partialPlane1 : state->plane1);
        drawWedgeCopy(partial, field.turned(degrees, true));
        glPopMatrix();
    }

    if (batched) tileBatch->endArrays();
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
    glFrontFace(GL_CCW);
    glPopMatrix();
    tileField->endDraw();
}
