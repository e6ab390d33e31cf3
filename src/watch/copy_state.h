#pragma once
// The state the panel's copy onto the frame changes and must give back,
// besides the framebuffer's. The copy samples a texture unit of its own, the
// last one, which nothing else binds: that binding is not given back, and
// binding the same texture there again in the next frame changes nothing.

#include <GL/glew.h>

#include "watch/framebuffer_state.h"

class copy_state {
public:
  copy_state();
  ~copy_state();
  copy_state(const copy_state&) = delete;
  copy_state& operator=(const copy_state&) = delete;

private:
  framebuffer_state framebuffer;
  GLint program = 0;
  GLint vertex_array = 0;
  GLint active_texture = GL_TEXTURE0;
  GLint viewport[4] = {};
  GLboolean colour_mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean blend = GL_FALSE;
  GLboolean cull = GL_FALSE;
};
