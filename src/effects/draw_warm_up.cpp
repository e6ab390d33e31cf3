/*
 * Issues one draw with the effect's own program, textures, target and vertex array, and leaves the
 * context's bindings as they were. A saved_gl_state on the stack carries this: its constructor
 * reads the state, its destructor writes it back when warm_up_drawing returns. State the draw code
 * comes to change must be added to both.
 */
#include "effects/draw_warm_up.h"

#include <cstddef>

#include "effects/drawing_gl_state.h"

namespace {

// What the warm-up draw changes, as it stood before, put back on leaving.
// An object deleted while bound (a program flagged for deletion stays
// current until replaced) is gone once the warm-up has replaced it; its
// binding becomes 0, as binding a deleted name would be an error.
class saved_gl_state {
public:
  explicit saved_gl_state(GLint unit_count) {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
    glGetIntegerv(GL_SCISSOR_BOX, scissor_box);
    scissor_test = glIsEnabled(GL_SCISSOR_TEST);
    textures.resize(static_cast<std::size_t>(unit_count));
    // A unit's binding can be read only while that unit is active, so the active unit was recorded
    // before this loop.
    for (GLint unit = 0; unit < unit_count; ++unit) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[static_cast<std::size_t>(unit)]);
    }
  }
  ~saved_gl_state() {
    for (std::size_t unit = 0; unit < textures.size(); ++unit) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, still_there(textures[unit], glIsTexture));
    }
    // Comes after the loop, which leaves the last restored unit active.
    glActiveTexture(static_cast<GLenum>(active_texture));
    if (scissor_test == GL_TRUE) {
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glScissor(scissor_box[0], scissor_box[1], scissor_box[2], scissor_box[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, still_there(framebuffer, glIsFramebuffer));
    glBindVertexArray(still_there(vertex_array, glIsVertexArray));
    glUseProgram(still_there(program, glIsProgram));
  }
  saved_gl_state(const saved_gl_state&) = delete;
  // A template because glIsTexture is a plain function while GLEW reaches the other checks through
  // function pointers.
  template <typename is_object>
  static GLuint still_there(GLint name, is_object exists) {
    const GLuint object = static_cast<GLuint>(name);
    return object != 0 && exists(object) == GL_TRUE ? object : 0;
  }
  saved_gl_state& operator=(const saved_gl_state&) = delete;

private:
  GLint program = 0;
  GLint vertex_array = 0;
  GLint framebuffer = 0;
  GLint active_texture = GL_TEXTURE0;
  GLint scissor_box[4] = {};
  GLboolean scissor_test = GL_FALSE;
  std::vector<GLint> textures;
};

}  // namespace

void warm_up_drawing(const drawing_gl_state& gl, const std::vector<GLuint>& more_textures) {
  if (!gl.program_linked || !gl.target_complete || gl.drawn_element_count == 0) return;
  GLint unit_limit = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &unit_limit);
  const GLint wanted = gl.texture_count + static_cast<GLint>(more_textures.size());
  // With 16 entry textures, 40 more and a limit of 48, 56 are wanted and 48 bound: the last 8 are
  // left out.
  const GLint unit_count = wanted < unit_limit ? wanted : unit_limit;
  // Must stand before the first GL change below and cover each unit the loop binds.
  const saved_gl_state saved(unit_count);
  for (GLint unit = 0; unit < unit_count; ++unit) {
    const GLuint texture = unit < gl.texture_count
                               ? gl.textures[unit]
                               : more_textures[static_cast<std::size_t>(unit - gl.texture_count)];
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  // Only the draw binding changes, the one saved_gl_state records; the read framebuffer stays.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.render_to_texture ? gl.framebuffer : 0);
  glEnable(GL_SCISSOR_TEST);
  // An empty box fails the scissor test for every fragment, yet the draw call is still issued.
  glScissor(0, 0, 0, 0);
  glUseProgram(gl.program);
  glBindVertexArray(gl.vertex_array);
  glDrawElements(GL_TRIANGLES, gl.drawn_element_count, GL_UNSIGNED_INT, nullptr);
}
