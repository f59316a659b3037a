#ifndef GLIMMORA_TESTS_GL_STATE_H
#define GLIMMORA_TESTS_GL_STATE_H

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

#endif
