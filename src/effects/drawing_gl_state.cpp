#include "effects/drawing_gl_state.h"

#include "effects/player_uniforms.h"
#include "effects/spectrum_binding.h"
#include "effects/track_uniforms.h"

drawing_gl_state::drawing_gl_state(const drawing_gl_state& other) {
  *this = other;
  buffers_created = false;
}

drawing_gl_state& drawing_gl_state::operator=(const drawing_gl_state& other) {
  if (this == &other) return *this;
  const bool kept_buffers_created = buffers_created;
  texture_assets = other.texture_assets;
  texture_count = other.texture_count;
  for (std::int32_t i = 0; i < max_entry_textures; ++i) textures[i] = other.textures[i];
  render_texture = other.render_texture;
  framebuffer = other.framebuffer;
  render_to_texture = other.render_to_texture;
  vertex_array = other.vertex_array;
  vertex_buffer = other.vertex_buffer;
  element_buffer = other.element_buffer;
  vertex_shader = other.vertex_shader;
  fragment_shader = other.fragment_shader;
  program = other.program;
  time_location = other.time_location;
  resolution_location = other.resolution_location;
  track_locations = other.track_locations;
  spectrum_location = other.spectrum_location;
  filtering = other.filtering;
  drawn_element_count = other.drawn_element_count;
  program_linked = other.program_linked;
  target_complete = other.target_complete;
  buffers_created = kept_buffers_created;
  return *this;
}

void bind_for_drawing(drawing_gl_state& gl, std::int32_t width, std::int32_t height) {
  // An unlinked program has no uniforms; asking it for them is a GL error.
  if (gl.program_linked) {
    gl.time_location = glGetUniformLocation(gl.program, player_uniforms::time);
    gl.resolution_location = glGetUniformLocation(gl.program, player_uniforms::resolution);
    glUniform2f(gl.resolution_location, static_cast<float>(width), static_cast<float>(height));
    gl.track_locations = look_up_track_uniforms(gl.program);
  }
  for (std::int32_t i = 0; i < gl.texture_count; ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, gl.textures[i]);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gl.render_to_texture ? gl.framebuffer : 0);
  // A target without pixels has no viewport to give (and draws nothing).
  if (gl.render_to_texture && gl.target_complete) glViewport(0, 0, width, height);
}

void draw_with_time(const drawing_gl_state& gl, float time) {
  // GL rejects draws with an unlinked program or into an incomplete target;
  // such an effect shows nothing, so it issues nothing.
  if (!gl.program_linked) return;
  glUniform1f(gl.time_location, time);
  set_track_uniforms(gl.program, gl.track_locations, gl.time_location);
  if (!gl.target_complete) return;
  bind_spectrum_texture(gl);
  glBindVertexArray(gl.vertex_array);
  glDrawElements(GL_TRIANGLES, gl.drawn_element_count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void release_gl_objects(drawing_gl_state& gl) {
  // Only names that were made are deleted: an effect that never loaded owns
  // none, and may be stopped where no GL context is current.
  if (gl.render_to_texture) {
    if (gl.render_texture != 0) glDeleteTextures(1, &gl.render_texture);
    if (gl.framebuffer != 0) glDeleteFramebuffers(1, &gl.framebuffer);
  }
  if (gl.texture_count > 0) glDeleteTextures(gl.texture_count, gl.textures);
  if (gl.program != 0) {
    forget_track_uniforms(gl.program);
    glDeleteProgram(gl.program);
  }
  if (gl.fragment_shader != 0) glDeleteShader(gl.fragment_shader);
  if (gl.vertex_shader != 0) glDeleteShader(gl.vertex_shader);
  if (gl.vertex_buffer != 0) glDeleteBuffers(1, &gl.vertex_buffer);
  if (gl.element_buffer != 0) glDeleteBuffers(1, &gl.element_buffer);
  if (gl.vertex_array != 0) glDeleteVertexArrays(1, &gl.vertex_array);

  // Forget the names: GL hands freed names out again, and a second stop
  // must not delete objects that now belong to someone else.
  gl.render_texture = gl.framebuffer = 0;
  for (GLuint& texture : gl.textures) texture = 0;
  gl.texture_count = 0;
  gl.program = gl.fragment_shader = gl.vertex_shader = 0;
  gl.vertex_buffer = gl.element_buffer = gl.vertex_array = 0;
  gl.buffers_created = false;
  gl.program_linked = false;
  gl.drawn_element_count = 0;
  gl.time_location = gl.resolution_location = -1;
  gl.track_locations.clear();
  gl.spectrum_location = -1;
  gl.target_complete = true;
}
