// Vertices to clip coordinates as they are given, their distances from the
// clip planes, and each primitive cut by the planes into the batch's
// triangles.
#include <windows.h>

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "platform/web/gl_context_state.h"

using namespace platform::gl;

namespace {

// Turns vertices as they are given into clip-space triangles waiting in the active context's
// batch. makeVertex applies the current matrices and measures the distance to the enabled planes;
// assemble then splits a primitive's vertices into polygons by mode, and addPolygon cuts each one
// and appends it as a fan. glClipPlane stores the planes that makeVertex reads, so a plane has to
// be set before the vertices it is to cut. The polygon being cut lives in the context's clipped
// and clipScratch vectors, which are reused from one polygon to the next.
bool isIdentity(const Matrix& a) { return std::memcmp(a.m, identity.m, sizeof a.m) == 0; }

// The inverse by cofactors, in double; a singular matrix gives identity.
Matrix inverse(const Matrix& a) {
    double m[16], inv[16];
    for (int i = 0; i < 16; ++i) m[i] = a.m[i];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first column of the matrix times the first row of the cofactors gives the determinant,
    // so no further products of three are needed.
    double determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (determinant == 0) return identity;
    Matrix r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / determinant);
    return r;
}

Vertex between(const Vertex& a, const Vertex& b, float t) {
    Vertex r;
    const float* from = &a.clip[0];
    const float* to = &b.clip[0];
    float* out = &r.clip[0];
    // Walks the whole Vertex as a run of twelve floats, from clip through planeDistance, so a
    // member of another type or size added to Vertex would break the interpolation.
    for (size_t i = 0; i < sizeof(Vertex) / sizeof(float); ++i)
        out[i] = from[i] + (to[i] - from[i]) * t;
    return r;
}

// The part of a convex polygon on the inner side of one plane (distance
// index `plane` not negative), its new corners' every attribute
// interpolated along the cut edges, as GL clips.
void clipPolygon(std::vector<Vertex>& polygon, int plane, std::vector<Vertex>& scratch) {
    scratch.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex& a = polygon[i];
        // The modulo closes the outline: the last corner's edge runs back to the first.
        const Vertex& b = polygon[(i + 1) % n];
        const float da = a.planeDistance[plane], db = b.planeDistance[plane];
        if (da >= 0) scratch.push_back(a);
        // An edge is cut only when its ends lie on different sides. A corner exactly on the plane
        // counts as inside; if an outside corner follows it, the cut falls at t = 0 and repeats
        // the corner, which adds only a triangle without area.
        if ((da >= 0) != (db >= 0)) {
            // The signs differ here, so the divisor is not zero. With da = 3 and db = -1, t is 3 /
            // 4, and the distance there is 3 - 4 * 0.75 = 0.
            Vertex cut = between(a, b, da / (da - db));
            // Set to exactly zero, as rounding in the interpolation could leave the new corner
            // slightly outside.
            cut.planeDistance[plane] = 0;
            scratch.push_back(cut);
        }
    }
    polygon.swap(scratch);
}

// A convex polygon into the batch as a fan, cut first by the clip planes
// that are on.
void addPolygon(const Vertex* corners, size_t count) {
    std::vector<Vertex>& polygon = active->clipped;
    // Copied because clipping rewrites the polygon in place; corners must not point into
    // active->clipped itself.
    polygon.assign(corners, corners + count);
    for (int plane = 0; plane < 2; ++plane) {
        if (!active->state.clipPlane[plane]) continue;
        // Both flags come from one pass: a polygon wholly outside is dropped, one wholly inside
        // skips the cutting, and only one that straddles the plane is cut. The second plane works
        // on what the first has left, using the distances interpolated for the new corners.
        bool inside = true, outside = true;
        for (const Vertex& v : polygon) {
            inside = inside && v.planeDistance[plane] >= 0;
            outside = outside && v.planeDistance[plane] < 0;
        }
        if (outside) return;
        if (!inside) clipPolygon(polygon, plane, active->clipScratch);
    }
    // Written as i + 1 < size so that an empty polygon does not wrap the unsigned size. Four
    // corners give the triangles 0 1 2 and 0 2 3.
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        active->batch.push_back(polygon[0]);
        active->batch.push_back(polygon[i]);
        active->batch.push_back(polygon[i + 1]);
    }
}

}  // namespace

namespace platform::gl {

Vertex makeVertex(const float object[4], const float texCoord[2], const float colour[4]) {
    Vertex v;
    float eye[4];
    transform(modelview(), object, eye);
    transform(projection(), eye, v.clip);
    for (int i = 0; i < 2; ++i) {
        const double* p = active->state.planes[i];
        // Measured in eye space, where the planes are kept. A plane that is off gets 1, which
        // counts as inside.
        v.planeDistance[i] =
            active->state.clipPlane[i]
                ? static_cast<float>(p[0] * eye[0] + p[1] * eye[1] + p[2] * eye[2] + p[3] * eye[3])
                : 1.0f;
    }
    if (isIdentity(textureMatrix())) {
        v.texCoord[0] = texCoord[0];
        v.texCoord[1] = texCoord[1];
    } else {
        const float in[4] = {texCoord[0], texCoord[1], 0, 1};
        float out[4];
        transform(textureMatrix(), in, out);
        // Vertex carries only two texture coordinates, so the division by the fourth component
        // happens here.
        v.texCoord[0] = out[0] / out[3];
        v.texCoord[1] = out[1] / out[3];
    }
    std::memcpy(v.colour, colour, sizeof v.colour);
    return v;
}

// Turns the vertices of one primitive into triangles in the batch.
void assemble(GLenum mode, const std::vector<Vertex>& v) {
    const size_t n = v.size();
    auto triangle = [](const Vertex& a, const Vertex& b, const Vertex& c) {
        const Vertex corners[3] = {a, b, c};
        addPolygon(corners, 3);
    };
    switch (mode) {
    case GL_QUADS:
        // A quad is cut whole, as one polygon. Leftover vertices are ignored: with six vertices
        // only the first four are drawn.
        for (size_t i = 0; i + 3 < n; i += 4) addPolygon(&v[i], 4);
        break;
    case GL_TRIANGLES:
        for (size_t i = 0; i + 2 < n; i += 3) triangle(v[i], v[i + 1], v[i + 2]);
        break;
    case GL_TRIANGLE_STRIP:
        for (size_t i = 0; i + 2 < n; ++i) {
            // Every second triangle swaps its first two corners to keep the strip's winding, on
            // which culling depends: vertices 0 to 3 give 0 1 2 and then 2 1 3.
            if (i % 2 == 0)
                triangle(v[i], v[i + 1], v[i + 2]);
            else
                triangle(v[i + 1], v[i], v[i + 2]);
        }
        break;
    case GL_QUAD_STRIP:
        // The vertices come in pairs across the strip, so the first quad's outline is 0 1 3 2,
        // split here into 0 1 3 and 0 3 2.
        for (size_t i = 0; i + 3 < n; i += 2) {
            triangle(v[i], v[i + 1], v[i + 3]);
            triangle(v[i], v[i + 3], v[i + 2]);
        }
        break;
    case GL_TRIANGLE_FAN:
        for (size_t i = 1; i + 1 < n; ++i) triangle(v[0], v[i], v[i + 1]);
        break;
    case GL_POLYGON:
        addPolygon(v.data(), n);
        break;
    default:
        break;  // points and lines: the scene draws none
    }
}

}  // namespace platform::gl

extern "C" {

void glClipPlane(GLenum plane, const GLdouble* equation) {
    const int i = plane == GL_CLIP_PLANE1 ? 1 : 0;
    if (plane != GL_CLIP_PLANE0 && plane != GL_CLIP_PLANE1) return;
    // Kept in eye coordinates: the equation times the inverse modelview.
    const Matrix inv = inverse(modelview());
    // A plane is a row vector, so it multiplies the inverse from the left, one column for each
    // coefficient. With a modelview that moves by -5 in z, the plane (0, 0, 1, 0) becomes (0, 0,
    // 1, 5): an object point at z = 0 has eye z = -5 and distance 0. Later modelview changes leave
    // the stored plane where it is.
    for (int column = 0; column < 4; ++column) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += equation[k] * inv.m[column * 4 + k];
        active->state.planes[i][column] = sum;
    }
}

}  // extern "C"
