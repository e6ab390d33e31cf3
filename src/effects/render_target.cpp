/*
 * Builds a framebuffer with one RGB texture attached and stores both names and the completeness
 * result in the caller's record. Afterwards framebuffer 0 is bound, while the new texture stays
 * bound on the active unit.
 */
#include "effects/render_target.h"

#include <iostream>

#include "effects/drawing_gl_state.h"
#include "effects/effect_messages.h"

namespace {

// Sizes GL would refuse outright give a target without pixels, which the
// completeness check then reports like any other unusable target.
bool size_accepted(std::int32_t width, std::int32_t height) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  return width >= 0 && height >= 0 && width <= max_size && height <= max_size;
}

}  // namespace

void create_render_target(drawing_gl_state& gl, std::int32_t width, std::int32_t height,
                          GLint filter) {
  // One bad side clears both: 70000 x 100 with a limit of 16384 becomes 0 x 0.
  if (!size_accepted(width, height)) width = height = 0;
  glGenFramebuffers(1, &gl.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
  glGenTextures(1, &gl.render_texture);
  glBindTexture(GL_TEXTURE_2D, gl.render_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists, so the filter must not be a mipmap one; GL's default minifying filter
  // would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.render_texture, 0);
  gl.target_complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!gl.target_complete) std::cout << effect_messages::framebuffer_incomplete << std::endl;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
