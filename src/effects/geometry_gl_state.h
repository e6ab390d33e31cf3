#pragma once
// The GL record of a geometry effect.

#include <cstdint>

#include "effects/drawing_gl_state.h"

struct geometry_gl_state : drawing_gl_state {
  // Size of the render target, given to parse.
  std::int32_t target_width = 0;
  std::int32_t target_height = 0;
};
