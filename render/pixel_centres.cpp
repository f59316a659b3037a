/*
 * Works out on the CPU whether a polygon can produce a fragment, so that drawing code may skip one
 * that cannot. A test is a snapshot: current() multiplies GL's matrices into one transform,
 * turned() derives a wedge copy's transform without asking GL again, and coversAny() projects
 * corners to window pixels and tries nearby centres against the edges. smallestPixelsPerUnit()
 * measures local scale from the same transform. Later changes to GL's matrices or viewport do not
 * reach an existing test.
 */
#include "render/pixel_centres.h"

#include <algorithm>
#include <cmath>

#include "render/opengl.h"

namespace {

// How far outside an edge a pixel centre still counts as covered, in pixels:
// far more than GL's sub-pixel snapping and float rounding move an edge.
const double edgeSlack = 1.0 / 16;
// A piece whose bounds hold more pixel centres than this is simply drawn.
const int centresWorthTesting = 64;
// Sizes the stack arrays in coversAny, which must turn longer polygons away before filling them.
const int maxCorners = 6;

}  // namespace

PixelCentreTest PixelCentreTest::current() {
    // Feedback and selection report geometry, not pixels: everything counts.
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    if (renderMode != GL_RENDER) return PixelCentreTest();
    double modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    double product[16];
    // Projection times modelview, column-major: element (row, column) sits at column * 4 + row.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[column * 4 + k];
            product[column * 4 + row] = sum;
        }
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int box[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    return PixelCentreTest(product, box);
}

PixelCentreTest::PixelCentreTest(const double modelviewProjection[16], const int viewport[4])
    : left(viewport[0]), bottom(viewport[1]), width(viewport[2]), height(viewport[3]) {
    std::copy(modelviewProjection, modelviewProjection + 16, transform);
}

PixelCentreTest PixelCentreTest::turned(double degrees, bool mirrored) const {
    PixelCentreTest copy = *this;
    if (everything) return copy;
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const double flip = mirrored ? -1 : 1;
    // transform x (rotation x reflection): only the first two columns change.
    for (int row = 0; row < 4; ++row) {
        // Both old values are read first because each new column mixes the two. At 90 degrees
        // unmirrored, the first column becomes the old second and the second becomes minus the old
        // first.
        const double first = transform[row], second = transform[4 + row];
        copy.transform[row] = flip * (first * c + second * s);
        copy.transform[4 + row] = -first * s + second * c;
    }
    return copy;
}

bool PixelCentreTest::coversAny(const double* x, const double* y, int corners, double z) const {
    if (everything) return true;
    // A point or a line makes no fragments.
    if (corners < 3) return false;
    if (corners > maxCorners) return true;
    double wx[maxCorners], wy[maxCorners];
    const double* m = transform;
    for (int c = 0; c < corners; ++c) {
        const double w = m[3] * x[c] + m[7] * y[c] + m[11] * z + m[15];
        // Written as a negation so that a NaN also counts as covered.
        if (!(w > 1e-6)) return true;
        const double cx = (m[0] * x[c] + m[4] * y[c] + m[8] * z + m[12]) / w;
        const double cy = (m[1] * x[c] + m[5] * y[c] + m[9] * z + m[13]) / w;
        wx[c] = left + (cx + 1) * width / 2;
        wy[c] = bottom + (cy + 1) * height / 2;
    }
    const double minX = *std::min_element(wx, wx + corners) - edgeSlack;
    const double maxX = *std::max_element(wx, wx + corners) + edgeSlack;
    const double minY = *std::min_element(wy, wy + corners) - edgeSlack;
    const double maxY = *std::max_element(wy, wy + corners) + edgeSlack;
    // Pixel centres sit at half-integers; only those inside the viewport count.
    const double firstColumn = std::max(std::ceil(minX - 0.5), left);
    const double lastColumn = std::min(std::floor(maxX - 0.5), left + width - 1);
    const double firstRow = std::max(std::ceil(minY - 0.5), bottom);
    const double lastRow = std::min(std::floor(maxY - 0.5), bottom + height - 1);
    // With x from 10.6 to 11.4, the widened bounds give first column 11 and last column 10: no
    // centre lies between.
    if (firstColumn > lastColumn || firstRow > lastRow) return false;
    if ((lastColumn - firstColumn + 1) * (lastRow - firstRow + 1) > centresWorthTesting)
        return true;

    double twiceArea = 0;
    for (int c = 0; c < corners; ++c) {
        const int n = (c + 1) % corners;
        twiceArea += wx[c] * wy[n] - wx[n] * wy[c];
    }
    // The sign of the area makes distances positive inside for either corner order; mirrored
    // copies reverse it.
    const double winding = twiceArea < 0 ? -1 : 1;
    for (double row = firstRow; row <= lastRow; ++row) {
        for (double column = firstColumn; column <= lastColumn; ++column) {
            const double px = column + 0.5, py = row + 0.5;
            bool inside = true;
            for (int c = 0; c < corners && inside; ++c) {
                const int n = (c + 1) % corners;
                const double ex = wx[n] - wx[c], ey = wy[n] - wy[c];
                const double length = std::sqrt(ex * ex + ey * ey);
                // Two equal corners in a row make an edge without direction, and dividing by its
                // length would give NaN.
                if (length == 0) continue;
                // The cross product over the edge length is the signed distance in pixels, so the
                // slack means the same for long and short edges.
                const double distance = winding * (ex * (py - wy[c]) - ey * (px - wx[c])) / length;
                inside = distance >= -edgeSlack;
            }
            if (inside) return true;
        }
    }
    return false;
}

double PixelCentreTest::smallestPixelsPerUnit(double x, double y, double z) const {
    if (everything) return 0;
    const double* m = transform;
    const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (!(w > 1e-6)) return 0;
    // Left undivided by w, as the quotient rule below needs the raw numerators.
    const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    // How the window point moves with object x (a, c) and with y (b, d).
    const double a = (m[0] * w - cx * m[3]) / (w * w) * width / 2;
    const double c = (m[1] * w - cy * m[3]) / (w * w) * height / 2;
    const double b = (m[4] * w - cx * m[7]) / (w * w) * width / 2;
    const double d = (m[5] * w - cy * m[7]) / (w * w) * height / 2;
    // The squared singular values add up to sum and multiply to the determinant squared, so they
    // solve a quadratic. With a = 3, d = 2 and b = c = 0, sum is 13, root is 5 and the result is
    // 2.
    const double sum = a * a + b * b + c * c + d * d;
    const double determinant = a * d - b * c;
    // Rounding can push the difference just below zero when both scales are equal; the clamp keeps
    // the square root real.
    const double root = std::sqrt(std::max(0.0, sum * sum - 4 * determinant * determinant));
    return std::sqrt(std::max(0.0, (sum - root) / 2));
}
