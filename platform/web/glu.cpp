// The GLU calls the scene makes, over the layer's OpenGL as GLU lies over
// any GL (its own library elsewhere): the GL's state is reached through GL
// calls alone, and WebGL only to make the mipmaps.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "platform/web/webgl_calls.h"

extern "C" {

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble nearZ, GLdouble farZ) {
    const double top = nearZ * std::tan(fovy * M_PI / 360.0);
    glFrustum(-top * aspect, top * aspect, -top, top, nearZ, farZ);
}

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    glOrtho(left, right, bottom, top, -1, 1);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY,
               GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    double f[3] = {centreX - eyeX, centreY - eyeY, centreZ - eyeZ};
    double up[3] = {upX, upY, upZ};
    auto normalise = [](double v[3]) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length > 0)
            for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    auto cross = [](const double a[3], const double b[3], double r[3]) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(f);
    double s[3], u[3];
    cross(f, up, s);
    normalise(s);
    cross(s, f, u);
    const double m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0,
                          s[2], u[2], -f[2], 0, 0,    0,    0,     1};
    glMultMatrixd(m);
    glTranslatef(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY),
                 static_cast<GLfloat>(-eyeZ));
}

// Level 0 as given, the rest made by WebGL from it.
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
    glTexImage2D(target, 0, components, width, height, 0, format, type, data);
    emscripten_glGenerateMipmap(GL_TEXTURE_2D);
    return 0;
}

}  // extern "C"
