#pragma once
// The GL record shared by the two drawing effects (single shader and
// geometry). Each effect owns one on the heap; copies of an effect copy the
// names as plain numbers, so copies draw with the same GL objects.

#include <cstdint>
#include <vector>
#include <GL/glew.h>

class texture_asset;

constexpr std::int32_t max_entry_textures = 16;

struct drawing_gl_state {
  // Not owned: the texture list of the entry, bound on units 0 upwards; read
  // during load only.
  const std::vector<texture_asset*>* texture_assets = nullptr;
  std::int32_t texture_count = 0;
  GLuint textures[max_entry_textures] = {};
  GLuint render_texture = 0;
  GLuint framebuffer = 0;
  bool render_to_texture = false;
  bool buffers_created = false;
  GLuint vertex_array = 0;
  GLuint vertex_buffer = 0;
  GLuint element_buffer = 0;
  GLuint vertex_shader = 0;
  GLuint fragment_shader = 0;
  GLuint program = 0;
  // -1 until start looks them up: GL ignores it, so a render after a
  // failed start sets nothing.
  GLint time_location = -1;
  GLint resolution_location = -1;
  // One per sync track, in the order of sync_uniform_names; empty when the
  // demo declares none, so that such a demo sets no uniform of its own.
  std::vector<GLint> track_locations;
  // The iSpectrum sampler's location, -1 when the program does not declare
  // it (see spectrum_binding.h).
  GLint spectrum_location = -1;
  // Linear unless the entry says otherwise.
  bool filtering = true;

  // Elements uploaded to the element buffer: the complete triangles whose
  // three indices name existing vertices.
  GLsizei drawn_element_count = 0;
  // The program linked; without it nothing is drawn.
  bool program_linked = false;
  // The render target can be drawn into (always true without one).
  bool target_complete = true;

  // Copies share the GL names but make their own buffers at their first
  // upload (the names may still be in use by the effect copied from).
  drawing_gl_state() = default;
  drawing_gl_state(const drawing_gl_state& other);
  drawing_gl_state& operator=(const drawing_gl_state& other);
};

// Binds what the effect draws with: uniform locations and "iRes", the entry
// textures on units 0 upwards and the target framebuffer (or the window).
// With a target of its own, `width` x `height` is the target's size and the
// viewport is set to cover it; into the window, the viewport is left as the
// driver set it.
void bind_for_drawing(drawing_gl_state& gl, std::int32_t width, std::int32_t height);
// Sets "iTime" and the sync tracks' uniforms and issues the effect's one
// draw call.
void draw_with_time(const drawing_gl_state& gl, float time);
// Deletes every GL object the record names and forgets the names.
void release_gl_objects(drawing_gl_state& gl);
