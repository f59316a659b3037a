// OpenGL 1.1 and GLU as every drawing file sees them. On Windows the GL
// headers need <windows.h> first; on Linux the platform layer supplies it.
#ifndef GLIMMORA_RENDER_OPENGL_H
#define GLIMMORA_RENDER_OPENGL_H

#include <windows.h>
#include <GL/gl.h>
#include <GL/glu.h>

#endif
