// Display lists: what a font's glyphs hold, a glBitmap each.
#include <windows.h>

#include <GL/gl.h>

#include <map>
#include <vector>

#include "platform/web/gl_context_state.h"
#include "platform/web/webgl_calls.h"

using namespace platform::gl;

extern "C" {

// Hands out list names, compiles lists of bitmap calls and plays them back through runBitmap.
// glNewList opens a list, and glEndList stores what active->compiled has gathered under its name.
// A stored list holds the textures of its calls, which are deleted when it is replaced or deleted.
GLuint glGenLists(GLsizei range) {
    const GLuint base = active->nextList;
    active->nextList += static_cast<GLuint>(range);
    for (GLsizei i = 0; i < range; ++i) active->lists[base + i];
    return base;
}

GLboolean glIsList(GLuint list) { return active->lists.count(list) ? GL_TRUE : GL_FALSE; }

void glNewList(GLuint list, GLenum) {
    active->compilingList = list;
    active->compiled.clear();
}

void glEndList(void) {
    if (!active->compilingList) return;
    std::vector<BitmapCall>& calls = active->lists[active->compilingList];
    // The old textures go first, since overwriting the calls would lose their names.
    for (const BitmapCall& old : calls)
        if (old.texture) emscripten_glDeleteTextures(1, &old.texture);
    // Copies the texture names too; clearing compiled afterwards leaves them to the stored list.
    calls = active->compiled;
    active->compiled.clear();
    active->compilingList = 0;
}

void glDeleteLists(GLuint list, GLsizei range) {
    for (GLsizei i = 0; i < range; ++i) {
        auto found = active->lists.find(list + i);
        // Names without a list are skipped, so a range may have gaps.
        if (found == active->lists.end()) continue;
        for (const BitmapCall& call : found->second)
            if (call.texture) emscripten_glDeleteTextures(1, &call.texture);
        active->lists.erase(found);
    }
}

void glListBase(GLuint base) { active->state.listBase = base; }

void glCallList(GLuint list) {
    auto found = active->lists.find(list);
    if (found == active->lists.end()) return;
    for (const BitmapCall& call : found->second) runBitmap(call);
}

void glCallLists(GLsizei count, GLenum type, const GLvoid* lists) {
    if (type != GL_UNSIGNED_BYTE) return;
    const GLubyte* names = static_cast<const GLubyte*>(lists);
    // Each byte is an offset from the list base: with base 1000, the byte 65 plays list 1065.
    for (GLsizei i = 0; i < count; ++i) glCallList(active->state.listBase + names[i]);
}

}  // extern "C"
