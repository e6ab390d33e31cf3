#pragma once
// The GL record of a single-shader effect.

#include <vector>

#include "effects/drawing_gl_state.h"

struct single_shader_gl_state : drawing_gl_state {
  // Layer render textures of a final pass, bound on the units after the
  // entry textures. Names only: the layers own these textures.
  std::vector<GLuint> layer_textures;
};
