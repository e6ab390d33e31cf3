// The only mutable process-wide state of the spectrum module.
#include "spectrum/spectrum_sampler.h"

#include <GL/glew.h>

spectrum_sampler_state spectrum_sampler;

int spectrum_texture_unit() {
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  return units > 0 ? units - 1 : 0;
}
