/*
 * Sends vertex and index lists to the GL and records how to read them in the effect's vertex
 * array. upload_geometry replaces any earlier buffers, lets drawable_elements leave out triangles
 * that cannot be drawn, and stores the resulting index count for the draw. The vertex array itself
 * is not created here, so gl.vertex_array must already name one.
 */
#include "effects/geometry_upload.h"

#include <cstddef>

#include "effects/drawing_gl_state.h"

namespace {

struct attribute_layout {
  GLuint location;
  GLint components;
  std::size_t offset_floats;
};

// Each offset is the sum of the components before it, and together they fill the 8 floats of a
// vertex. The texture coordinates start at float 6, byte 24.
constexpr attribute_layout vertex_layout[] = {
    {0, 3, 0},  // position
    {1, 3, 3},  // colour
    {2, 2, 6},  // texture coordinates
};

bool triangle_in_range(const std::uint32_t* triangle, std::size_t vertex_count) {
  return triangle[0] < vertex_count && triangle[1] < vertex_count && triangle[2] < vertex_count;
}

void describe_vertex_layout() {
  const GLsizei stride = static_cast<GLsizei>(floats_per_vertex * sizeof(float));
  for (const attribute_layout& attribute : vertex_layout) {
    const void* offset = reinterpret_cast<const void*>(attribute.offset_floats * sizeof(float));
    glVertexAttribPointer(attribute.location, attribute.components, GL_FLOAT, GL_FALSE, stride, offset);
    glEnableVertexAttribArray(attribute.location);
  }
}

}  // namespace

const std::vector<std::uint32_t>& drawable_elements(const std::vector<std::uint32_t>& elements,
                                                    std::size_t vertex_count,
                                                    std::vector<std::uint32_t>& kept) {
  // Indices left over after the last full triangle are cut: 8 indices give 6. Any leftover also
  // makes all_drawable false at once, so the copying path is taken.
  const std::size_t complete = elements.size() - elements.size() % 3;
  bool all_drawable = complete == elements.size();
  for (std::size_t i = 0; all_drawable && i < complete; i += 3)
    all_drawable = triangle_in_range(&elements[i], vertex_count);
  // The usual case costs no copy and leaves kept untouched. The result refers to either elements
  // or kept, so both must outlive its use.
  if (all_drawable) return elements;

  kept.clear();
  for (std::size_t i = 0; i < complete; i += 3) {
    if (triangle_in_range(&elements[i], vertex_count))
      kept.insert(kept.end(), elements.begin() + static_cast<std::ptrdiff_t>(i),
                  elements.begin() + static_cast<std::ptrdiff_t>(i + 3));
  }
  return kept;
}

void upload_geometry(drawing_gl_state& gl, const std::vector<float>& vertices,
                     const std::vector<std::uint32_t>& elements) {
  // buffers_created tells whether the two names in the record are real buffers from an earlier
  // upload.
  if (gl.buffers_created) {
    glDeleteBuffers(1, &gl.vertex_buffer);
    glDeleteBuffers(1, &gl.element_buffer);
  }
  // Bound before the element buffer, because the GL_ELEMENT_ARRAY_BUFFER binding is stored in the
  // current vertex array.
  glBindVertexArray(gl.vertex_array);
  glGenBuffers(1, &gl.vertex_buffer);
  glGenBuffers(1, &gl.element_buffer);

  glBindBuffer(GL_ARRAY_BUFFER, gl.vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
               vertices.data(), GL_STATIC_DRAW);

  // Indices past the last vertex would make the draw read outside the
  // vertex buffer: only the triangles that stay inside are uploaded.
  std::vector<std::uint32_t> kept;
  // The division counts whole vertices only: 20 floats make 2, so index 2 is already out of range.
  const std::vector<std::uint32_t>& drawn =
      drawable_elements(elements, vertices.size() / floats_per_vertex, kept);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.element_buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawn.size() * sizeof(std::uint32_t)),
               drawn.data(), GL_STATIC_DRAW);
  // Counts the indices actually uploaded, which can be fewer than elements holds; a draw using the
  // original size would read past the element buffer.
  gl.drawn_element_count = static_cast<GLsizei>(drawn.size());

  // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call, so
  // the vertex buffer must still be bound here.
  describe_vertex_layout();
  glBindVertexArray(0);
  gl.buffers_created = true;
}
