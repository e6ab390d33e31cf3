/*
 * Queries the GL state on construction and sets it again on destruction, so both need the same
 * context current.
 */
#include "watch/framebuffer_state.h"

framebuffer_state::framebuffer_state() {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  scissor = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, scissor_box);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
}

framebuffer_state::~framebuffer_state() {
  // Draw and read bindings can differ, so each is restored to its own target; GL_FRAMEBUFFER would
  // set both.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  if (scissor) glEnable(GL_SCISSOR_TEST); else glDisable(GL_SCISSOR_TEST);
  glScissor(scissor_box[0], scissor_box[1], scissor_box[2], scissor_box[3]);
  glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
}
