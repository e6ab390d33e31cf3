/*
 * Connects a program's spectrum sampler to its fixed texture unit in two steps: the unit number is
 * set once after linking, and the texture is bound at each call of the second function. The
 * location kept in the record links the two, with -1 meaning that there is nothing to do.
 */
#include "effects/spectrum_binding.h"

#include "effects/drawing_gl_state.h"
#include "effects/gl_dialect.h"
#include "effects/gl_program.h"
#include "spectrum/spectrum_sampler.h"

#include <GL/glew.h>

void find_spectrum_sampler(drawing_gl_state& gl) {
  gl.spectrum_location = uniform_location_of_type(gl.program, spectrum_uniform_name, GL_SAMPLER_2D);
  if (gl.spectrum_location == -1) return;
  spectrum_sampler.declared = true;
  // Set once at link, so that the warm-up draw already samples that unit.
  set_program_int(gl.program, gl.spectrum_location, spectrum_texture_unit());
}

void bind_spectrum_texture(const drawing_gl_state& gl) {
  // Texture 0 means there is no spectrum texture yet, so the unit is left alone.
  if (gl.spectrum_location == -1 || spectrum_sampler.texture == 0) return;
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(spectrum_texture_unit()));
  glBindTexture(GL_TEXTURE_2D, spectrum_sampler.texture);
  glActiveTexture(static_cast<GLenum>(active));
}
