/*
 * Hands two rows of floats to GL: the first upload creates the texture, later ones overwrite its
 * pixels in place, and each publishes the name in the shared sampler record, which release()
 * clears again.
 */
#include "spectrum/spectrum_texture.h"

#include <GL/glew.h>

#include "spectrum/spectrum_analyzer.h"
#include "spectrum/spectrum_sampler.h"
#include "spectrum/spectrum_texture_format.h"

void spectrum_texture::upload(const float* rows) {
  GLint active = GL_TEXTURE0;
  // Read before the switch below, so that the caller's unit can be put back.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(spectrum_texture_unit()));
  if (texture == 0) {
    GLuint made = 0;
    glGenTextures(1, &made);
    texture = made;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, spectrum_internal_format(), spectrum_width, spectrum_rows, 0, GL_RED, GL_FLOAT, rows);
  } else {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, spectrum_width, spectrum_rows, GL_RED, GL_FLOAT, rows);
  }
  glActiveTexture(static_cast<GLenum>(active));
  spectrum_sampler.texture = texture;
}

void spectrum_texture::release() {
  const GLuint name = texture;
  if (name != 0) glDeleteTextures(1, &name);
  // The record is cleared only while it still names this texture; another one published since
  // stays.
  if (spectrum_sampler.texture == texture) spectrum_sampler.texture = 0;
  texture = 0;
}
