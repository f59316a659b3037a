#include <gtest/gtest.h>

#include "support/headless_gl.h"
#include "render/opengl.h"

// The headless context behaves like the window's: a back buffer to draw into
// and read from, with a depth buffer.
TEST(HeadlessGl, ClearsAndReadsTheBackBuffer) {
    HeadlessGl gl(32, 16);
    ASSERT_TRUE(gl.ok());
    glDrawBuffer(GL_BACK);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    auto pixels = gl.readPixels();
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
}
