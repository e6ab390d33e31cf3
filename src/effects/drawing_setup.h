#pragma once
// The GL objects of a drawing effect, created at load in one fixed order:
// vertex array, geometry buffers, program, entry textures, render target;
// then the program is drawn once, out of sight (see draw_warm_up.h).

#include <cstdint>
#include <vector>
#include <GL/glew.h>

#include "effects/gl_program.h"

class demo_filesystem;
struct drawing_gl_state;

struct drawing_setup {
  const std::vector<float>& vertices;
  const std::vector<std::uint32_t>& elements;
  shader_texts shaders;
  std::int32_t target_width;   // render target size, used only with
  std::int32_t target_height;  // render_to_texture
};

// The filter of the effect's textures: linear or nearest, no mipmaps.
GLint texture_filter(bool filtering);
// False when a shader does not compile or the program does not link; the
// objects made up to then stay in the record for stop to release.
bool create_drawing_objects(drawing_gl_state& gl, const drawing_setup& setup,
                            demo_filesystem& fs, GLint filter);
