/*
 * Fills an effect's GL record step by step, ending with a draw that relies on what the earlier
 * steps stored there.
 */
#include "effects/drawing_setup.h"

#include "effects/draw_warm_up.h"
#include "effects/drawing_gl_state.h"
#include "effects/entry_textures.h"
#include "effects/geometry_upload.h"
#include "effects/render_target.h"

GLint texture_filter(bool filtering) { return filtering ? GL_LINEAR : GL_NEAREST; }

bool create_drawing_objects(drawing_gl_state& gl, const drawing_setup& setup,
                            demo_filesystem& fs, GLint filter) {
  glGenVertexArrays(1, &gl.vertex_array);
  upload_geometry(gl, setup.vertices, setup.elements);
  // Returning here skips the textures, the target and the warm-up draw, none of which helps
  // without a program.
  if (!build_program(gl, setup.shaders)) return false;
  upload_entry_textures(gl, fs, filter);
  if (gl.render_to_texture)
    create_render_target(gl, setup.target_width, setup.target_height, filter);
  warm_up_drawing(gl);
  return true;
}
