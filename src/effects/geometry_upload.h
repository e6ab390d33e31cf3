#pragma once
// The vertex layout shared by every drawing effect: 8 floats per vertex
// (position 3, colour 3, texture coordinates 2) on attribute locations
// 0, 1, 2 with a stride of 32 bytes, and 32-bit element indices.

#include <cstdint>
#include <vector>

struct drawing_gl_state;

constexpr std::size_t floats_per_vertex = 8;

// Recreates the vertex and element buffers from the lists and records the
// layout in the effect's vertex array.
void upload_geometry(drawing_gl_state& gl, const std::vector<float>& vertices,
                     const std::vector<std::uint32_t>& elements);

// The complete triangles whose three indices are below `vertex_count`: the
// list itself when all are, otherwise those triangles copied into `kept`.
const std::vector<std::uint32_t>& drawable_elements(const std::vector<std::uint32_t>& elements,
                                                    std::size_t vertex_count,
                                                    std::vector<std::uint32_t>& kept);
