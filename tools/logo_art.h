#ifndef GLIMMORA_TOOLS_LOGO_ART_H
#define GLIMMORA_TOOLS_LOGO_ART_H

#include <string>

#include "tools/gray_image.h"

// The banner beneath the pattern: "GLIMMORA" in white serif capitals on a
// 512 x 32 black strip, inked over columns 46 to 508 and rows 4 to 28.
// Fails (returns false, with a message in `error`) when the face is missing.
bool drawLogo(GrayImage& banner, std::string& error);

// The face the banner is set in, as fontconfig names it, and the Debian
// package that supplies it.
extern const char* const logoFace;
extern const char* const logoFacePackage;

#endif
