#ifndef GLIMMORA_TESTS_GL_STATE_H
#define GLIMMORA_TESTS_GL_STATE_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <utility>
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

// Both matrices and both stack depths, to compare before and after a
// drawing step.
struct MatrixPair {
    GLfloat projection[16];
    GLfloat modelview[16];
    GLint projectionDepth;
    GLint modelviewDepth;

    static MatrixPair current() {
        MatrixPair pair;
        glGetFloatv(GL_PROJECTION_MATRIX, pair.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, pair.modelview);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &pair.projectionDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &pair.modelviewDepth);
        return pair;
    }
};

// Success when both matrices and both stack depths are as before, element
// for element; otherwise says what changed. Use as
// EXPECT_TRUE(matricesAsBefore(before)).
inline ::testing::AssertionResult matricesAsBefore(const MatrixPair& before) {
    const MatrixPair after = MatrixPair::current();
    std::ostringstream changed;
    if (after.projectionDepth != before.projectionDepth)
        changed << " projection stack depth " << before.projectionDepth << " -> "
                << after.projectionDepth << ";";
    if (after.modelviewDepth != before.modelviewDepth)
        changed << " modelview stack depth " << before.modelviewDepth << " -> "
                << after.modelviewDepth << ";";
    for (int i = 0; i < 16; ++i) {
        if (after.projection[i] != before.projection[i])
            changed << " projection[" << i << "] " << before.projection[i] << " -> "
                    << after.projection[i] << ";";
        if (after.modelview[i] != before.modelview[i])
            changed << " modelview[" << i << "] " << before.modelview[i] << " -> "
                    << after.modelview[i] << ";";
    }
    if (changed.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "changed:" << changed.str();
}

// Success when each capability is switched on (true) or off (false) as
// listed; otherwise names those that are not, in hex. Use as
// EXPECT_TRUE(switchedAs({{GL_BLEND, false}, {GL_CULL_FACE, true}})).
inline ::testing::AssertionResult switchedAs(
    std::initializer_list<std::pair<GLenum, bool>> capabilities) {
    std::ostringstream wrong;
    for (const auto& capability : capabilities) {
        const bool on = glIsEnabled(capability.first) == GL_TRUE;
        if (on != capability.second)
            wrong << " 0x" << std::hex << capability.first << std::dec << " is "
                  << (on ? "on" : "off") << ";";
    }
    if (wrong.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "switched wrongly:" << wrong.str();
}

// Success when GL has no error recorded (and clears it otherwise).
inline ::testing::AssertionResult noGlError() {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "GL error 0x" << std::hex << error;
}

inline GLint integerState(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// What the glow layers leave for the overlay: depth test on, texturing and
// blending off, texture 0 bound, both matrices and their stacks as they were.
inline void expectGlowEndState(const MatrixPair& before) {
    EXPECT_TRUE(switchedAs({{GL_DEPTH_TEST, true}, {GL_TEXTURE_2D, false}, {GL_BLEND, false}}));
    EXPECT_EQ(boundTexture(), 0);
    EXPECT_TRUE(matricesAsBefore(before));
}

#endif
