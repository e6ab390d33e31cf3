#pragma once
// Many GL drivers (Mesa's software renderer among them) finish a program
// only at its first draw, for the state that draw finds: the target's
// format, the textures bound, the vertex layout. Done in the frame that
// first shows an item, that work makes the frame several times as long as
// any other. Loading an item therefore draws each of its programs once in
// the state its frames will use, with every fragment cut away by the
// scissor, so that nothing drawn changes; the GL state it touches is put
// back as it was.

#include <vector>
#include <GL/glew.h>

struct drawing_gl_state;

// `more_textures` go on the units after the entry textures, as a final
// pass binds its layers' textures. Nothing is drawn without a linked
// program or into an incomplete target.
void warm_up_drawing(const drawing_gl_state& gl, const std::vector<GLuint>& more_textures = {});
