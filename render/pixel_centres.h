#ifndef GLIMMORA_RENDER_PIXEL_CENTRES_H
#define GLIMMORA_RENDER_PIXEL_CENTRES_H

// Whether a flat convex polygon covers the centre of any pixel of the
// viewport once transformed to the window. GL makes fragments only at pixel
// centres inside a polygon, so a polygon that covers none draws nothing.
// The answer errs towards yes: centres within a sixteenth of a pixel of an
// edge count as covered, and so does anything the test cannot place well
// (a corner at or behind the eye, a piece spanning many pixel centres).
class PixelCentreTest {
public:
    // The transform of GL's current modelview and projection matrices and
    // viewport; in feedback or selection mode, a test that counts everything.
    // Reads GL state: take it once per pass and turn it for each copy.
    static PixelCentreTest current();

    // A test that counts every polygon, for drawing that needs no culling.
    static PixelCentreTest countingEverything() { return PixelCentreTest(); }

    // modelviewProjection column-major, as GL gives its matrices.
    PixelCentreTest(const double modelviewProjection[16], const int viewport[4]);

    // The same test for object coordinates turned by the given degrees about
    // the z axis and then, if mirrored, reflected in x: as glRotatef and
    // glScalef(-1, 1, 1) would change the modelview.
    PixelCentreTest turned(double degrees, bool mirrored) const;

    // The polygon's corners (x[i], y[i], z), in order, in object coordinates.
    bool coversAny(const double* x, const double* y, int corners, double z) const;

    // The fewest window pixels one unit of object x and y spans, in any
    // direction, at the point (x, y, z): the smaller singular value of how
    // the window point moves with x and y there. 0 where the test cannot say
    // (it counts everything, or the point is at or behind the eye).
    double smallestPixelsPerUnit(double x, double y, double z) const;

private:
    PixelCentreTest() : everything(true) {}

    bool everything = false;
    double transform[16] = {};
    double left = 0, bottom = 0, width = 0, height = 0;
};

#endif
