#ifndef GLIMMORA_TESTS_GL_STATE_H
#define GLIMMORA_TESTS_GL_STATE_H

#include <gtest/gtest.h>

#include <vector>

#include "render/kaleidoscope.h"

// The texture bound to GL_TEXTURE_2D.
inline GLint boundTexture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

// The 128 x 128 luminance image the glow last captured.
inline std::vector<unsigned char> glowImage() {
    std::vector<unsigned char> image(128 * 128);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, image.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image;
}

// Both matrices, to compare before and after a drawing step.
struct MatrixPair {
    GLfloat projection[16];
    GLfloat modelview[16];

    static MatrixPair current() {
        MatrixPair pair;
        glGetFloatv(GL_PROJECTION_MATRIX, pair.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, pair.modelview);
        return pair;
    }
};

// What the glow layers leave for the overlay: depth test on, texturing and
// blending off, texture 0 bound, both matrices as they were.
inline void expectGlowEndState(const MatrixPair& before) {
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(boundTexture(), 0);
    const MatrixPair after = MatrixPair::current();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(after.projection[i], before.projection[i]);
        EXPECT_EQ(after.modelview[i], before.modelview[i]);
    }
}

#endif
