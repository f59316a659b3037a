// The three matrix stacks and the calls that load, multiply and push them.
#include <windows.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "platform/web/gl_context_state.h"

using namespace platform::gl;

namespace {

// Keeps the modelview, projection and texture stacks and builds the matrices that are multiplied
// onto them. Each call works on the top of the stack that glMatrixMode chose last. The building
// calls pass through applyMatrix, which multiplies on the right, so the transformation given last
// is the first to act on a vertex. Rotations and projections are worked out in double and narrowed
// to float in glMultMatrixd.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            r.m[column * 4 + row] = sum;
        }
    return r;
}

// The product is built in a matrix of its own before it is assigned, so the top can be both
// operand and target.
void applyMatrix(const Matrix& m) { current() = multiply(current(), m); }

}  // namespace

extern "C" {

void glMatrixMode(GLenum mode) {
    // The result indexes active->stacks; any mode other than projection and texture selects the
    // modelview.
    active->state.matrixMode = mode == GL_PROJECTION ? 1 : mode == GL_TEXTURE ? 2 : 0;
}
void glLoadIdentity(void) { current() = identity; }
void glPushMatrix(void) { active->stacks[active->state.matrixMode].push_back(current()); }
void glPopMatrix(void) {
    // The last matrix stays, because current() takes back() of the stack, which must not be empty.
    if (active->stacks[active->state.matrixMode].size() > 1)
        active->stacks[active->state.matrixMode].pop_back();
}
void glLoadMatrixf(const GLfloat* m) { std::memcpy(current().m, m, sizeof current().m); }
void glMultMatrixf(const GLfloat* m) {
    Matrix b;
    std::memcpy(b.m, m, sizeof b.m);
    applyMatrix(b);
}
void glMultMatrixd(const GLdouble* m) {
    Matrix b;
    for (int i = 0; i < 16; ++i) b.m[i] = static_cast<float>(m[i]);
    applyMatrix(b);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    Matrix t = identity;
    // Elements 12 to 14 are the fourth column, which transform() multiplies by the point's w:
    // moving by 2 takes x = 1, w = 1 to 3.
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    applyMatrix(t);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    Matrix s = identity;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    applyMatrix(s);
}

void glRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) {
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // An axis of no length has no direction and could not be normalised, so the matrix stays as it
    // is.
    if (length == 0) return;
    const double ux = x / length, uy = y / length, uz = z / length;
    const double radians = degrees * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    // Laid out column by column. For 90 degrees about z, c is about 0 and s is 1, so the first
    // column is (0, 1, 0, 0) and the x axis turns to the y axis.
    const double r[16] = {ux * ux * k + c,
                          uy * ux * k + uz * s,
                          ux * uz * k - uy * s,
                          0,
                          ux * uy * k - uz * s,
                          uy * uy * k + c,
                          uy * uz * k + ux * s,
                          0,
                          ux * uz * k + uy * s,
                          uy * uz * k - ux * s,
                          uz * uz * k + c,
                          0,
                          0,
                          0,
                          0,
                          1};
    glMultMatrixd(r);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearZ,
             GLdouble farZ) {
    // Maps each range to -1 to 1, so the two bounds of a pair must differ. With left 0 and right
    // 800, x = 800 gives 800 * 0.0025 - 1 = 1. The z scale is negative because the eye looks down
    // -z: z = -nearZ becomes -1.
    const double o[16] = {2 / (right - left),
                          0,
                          0,
                          0,
                          0,
                          2 / (top - bottom),
                          0,
                          0,
                          0,
                          0,
                          -2 / (farZ - nearZ),
                          0,
                          -(right + left) / (right - left),
                          -(top + bottom) / (top - bottom),
                          -(farZ + nearZ) / (farZ - nearZ),
                          1};
    glMultMatrixd(o);
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearZ,
               GLdouble farZ) {
    // The -1 in the third column makes clip w equal to -z, which gives the perspective division.
    // With nearZ 1 and farZ 3 the z terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3
    // gives 3 / 3 = 1.
    const double f[16] = {2 * nearZ / (right - left),
                          0,
                          0,
                          0,
                          0,
                          2 * nearZ / (top - bottom),
                          0,
                          0,
                          (right + left) / (right - left),
                          (top + bottom) / (top - bottom),
                          -(farZ + nearZ) / (farZ - nearZ),
                          -1,
                          0,
                          0,
                          -2 * farZ * nearZ / (farZ - nearZ),
                          0};
    glMultMatrixd(f);
}

}  // extern "C"
