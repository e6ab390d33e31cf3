/*
 * Reads the GL state on construction and writes it back on destruction, so the object must live
 * around the copy with the same context current.
 */
#include "watch/copy_state.h"

copy_state::copy_state() {
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetBooleanv(GL_COLOR_WRITEMASK, colour_mask);
  blend = glIsEnabled(GL_BLEND);
  cull = glIsEnabled(GL_CULL_FACE);
}

// The framebuffer member is destroyed after this body has run, so its state comes back last.
copy_state::~copy_state() {
  glUseProgram(static_cast<GLuint>(program));
  glBindVertexArray(static_cast<GLuint>(vertex_array));
  glActiveTexture(static_cast<GLenum>(active_texture));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glColorMask(colour_mask[0], colour_mask[1], colour_mask[2], colour_mask[3]);
  if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
  if (cull) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
}
