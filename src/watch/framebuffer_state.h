#pragma once
// GL state the overlay's drawing and copying change and must give back:
// the framebuffers bound, the scissor and the clear colour. Saved when
// made, put back when destroyed.

#include <GL/glew.h>

class framebuffer_state {
public:
  framebuffer_state();
  ~framebuffer_state();
  framebuffer_state(const framebuffer_state&) = delete;
  framebuffer_state& operator=(const framebuffer_state&) = delete;

private:
  GLint draw = 0;
  GLint read = 0;
  GLboolean scissor = GL_FALSE;
  GLint scissor_box[4] = {};
  GLfloat clear_colour[4] = {};
};
