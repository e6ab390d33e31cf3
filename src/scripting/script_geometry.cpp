#include "scripting/script_geometry.h"

#include <cstdint>
#include <cstring>

#include "scripting/number_conversion.h"
#include "scripting/script_exchange.h"

// Duktape reports script errors by longjmp, which skips C++ destructors: the
// handlers hold no C++ object with a destructor across a Duktape call and
// keep their temporaries in Duktape buffers instead. Those buffers also make
// the handlers safe against scripts that re-enter them from an accessor
// (say a setter on Object.prototype calling setGeometry mid-way).

namespace {

constexpr int floats_per_vertex = 8;
constexpr const char* vertex_keys[floats_per_vertex] = {"x", "y", "z", "r", "g", "b", "u", "v"};
// The arrays getGeometry builds are at least this long (holes below it).
constexpr duk_uarridx_t min_array_length = 4;

// [ ] -> [ key0 .. key7 ], the vertex keys, for the per-vertex loops to
// duplicate (cheaper than looking each key up again).
duk_idx_t push_vertex_keys(duk_context* ctx) {
  const duk_idx_t first = duk_get_top(ctx);
  for (const char* key : vertex_keys) duk_push_lstring(ctx, key, 1);
  return first;
}

// [ array ] -> [ array ], length raised to the minimum.
void pad_length(duk_context* ctx, duk_uarridx_t count) {
  if (count >= min_array_length) return;
  duk_push_uint(ctx, min_array_length);
  duk_put_prop_literal(ctx, -2, "length");
}

// [ ] -> [ array of vertex objects ]
void push_vertices(duk_context* ctx, const float* floats, duk_uarridx_t count) {
  const duk_idx_t keys = push_vertex_keys(ctx);
  duk_push_array(ctx);
  for (duk_uarridx_t j = 0; j < count; ++j) {
    duk_push_object(ctx);
    const float* vertex = floats + static_cast<std::size_t>(j) * floats_per_vertex;
    for (int k = 0; k < floats_per_vertex; ++k) {
      duk_dup(ctx, keys + k);
      duk_push_number(ctx, vertex[k]);
      duk_put_prop(ctx, -3);
    }
    duk_put_prop_index(ctx, -2, j);
  }
  pad_length(ctx, count);
  duk_replace(ctx, keys);
  duk_pop_n(ctx, floats_per_vertex - 1);
}

// [ ] -> [ array of numbers ]
void push_elements(duk_context* ctx, const std::uint32_t* elements, duk_uarridx_t count) {
  duk_push_array(ctx);
  for (duk_uarridx_t i = 0; i < count; ++i) {
    duk_push_uint(ctx, elements[i]);
    duk_put_prop_index(ctx, -2, i);
  }
  pad_length(ctx, count);
}

// [ ] -> [ buffer ] holding a copy of `bytes` bytes at `source`.
void* push_copy(duk_context* ctx, const void* source, std::size_t bytes) {
  void* copy = duk_push_fixed_buffer(ctx, bytes);
  if (bytes > 0) std::memcpy(copy, source, bytes);
  return copy;
}

bool key_is(const char* key, duk_size_t length, const char* wanted) {
  return length == std::strlen(wanted) && std::memcmp(key, wanted, length) == 0;
}

// Own properties only, enumerable or not; inherited ones do not count.
bool has_own_geometry_keys(duk_context* ctx, duk_idx_t object) {
  bool vertices_seen = false;
  bool elements_seen = false;
  duk_enum(ctx, object, DUK_ENUM_OWN_PROPERTIES_ONLY | DUK_ENUM_INCLUDE_NONENUMERABLE);
  while (duk_next(ctx, -1, 0)) {
    duk_size_t length = 0;
    const char* key = duk_is_string(ctx, -1) ? duk_get_lstring(ctx, -1, &length) : "";
    if (!vertices_seen) vertices_seen = key_is(key, length, "vertices");
    if (!elements_seen) elements_seen = key_is(key, length, "elements");
    duk_pop(ctx);
  }
  duk_pop(ctx);
  return vertices_seen && elements_seen;
}

// A value that is not a number counts as 0, without conversion.
double number_or_zero(duk_context* ctx, duk_idx_t index) {
  return duk_get_number_default(ctx, index, 0.0);
}

// [ ] -> [ buffer ] of 8 floats per entry of the array at `array`. Entries
// that are not objects read as all zeros.
float* push_vertex_floats(duk_context* ctx, duk_idx_t array, duk_size_t count) {
  auto* floats = static_cast<float*>(duk_push_fixed_buffer(ctx, count * floats_per_vertex * sizeof(float)));
  const duk_idx_t keys = push_vertex_keys(ctx);
  for (duk_size_t j = 0; j < count; ++j) {
    duk_get_prop_index(ctx, array, static_cast<duk_uarridx_t>(j));
    const bool is_object = duk_is_object(ctx, -1);
    for (int k = 0; k < floats_per_vertex; ++k) {
      double value = 0.0;
      if (is_object) {
        duk_dup(ctx, keys + k);
        duk_get_prop(ctx, -2);
        value = number_or_zero(ctx, -1);
        duk_pop(ctx);
      }
      floats[j * floats_per_vertex + k] = narrow_to_float(value);
    }
    duk_pop(ctx);
  }
  duk_pop_n(ctx, floats_per_vertex);
  return floats;
}

// [ ] -> [ buffer ] of one index per entry of the array at `array`.
std::uint32_t* push_element_indices(duk_context* ctx, duk_idx_t array, duk_size_t count) {
  auto* indices = static_cast<std::uint32_t*>(duk_push_fixed_buffer(ctx, count * sizeof(std::uint32_t)));
  for (duk_size_t i = 0; i < count; ++i) {
    duk_get_prop_index(ctx, array, static_cast<duk_uarridx_t>(i));
    indices[i] = truncate_to_u32(number_or_zero(ctx, -1));
    duk_pop(ctx);
  }
  return indices;
}

// Copies out of a Duktape buffer into an exchange vector; false (vector
// unchanged) when memory runs out. No Duktape call happens in here.
template <typename T>
bool adopt(std::vector<T>& target, const T* source, std::size_t count) {
  try {
    target.assign(source, source + count);
    return true;
  } catch (...) {
    return false;
  }
}

duk_ret_t push_result(duk_context* ctx, bool result) {
  duk_push_boolean(ctx, result);
  return 1;
}

}  // namespace

duk_ret_t native_get_geometry(duk_context* ctx) {
  const std::size_t vertex_count = script_vertices.size() / floats_per_vertex;
  const auto* floats = static_cast<const float*>(
      push_copy(ctx, script_vertices.data(), vertex_count * floats_per_vertex * sizeof(float)));
  const std::size_t element_count = script_elements.size();
  const auto* elements = static_cast<const std::uint32_t*>(
      push_copy(ctx, script_elements.data(), element_count * sizeof(std::uint32_t)));

  duk_push_object(ctx);
  push_vertices(ctx, floats, static_cast<duk_uarridx_t>(vertex_count));
  duk_put_prop_literal(ctx, -2, "vertices");
  push_elements(ctx, elements, static_cast<duk_uarridx_t>(element_count));
  duk_put_prop_literal(ctx, -2, "elements");
  return 1;
}

duk_ret_t native_set_geometry(duk_context* ctx) {
  if (duk_get_top(ctx) == 0) {
    script_geometry_changed = true;
    return push_result(ctx, true);
  }
  if (!duk_is_object(ctx, 0) || !has_own_geometry_keys(ctx, 0)) return push_result(ctx, false);

  duk_get_prop_literal(ctx, 0, "vertices");
  const duk_idx_t vertices = duk_get_top_index(ctx);
  duk_get_prop_literal(ctx, 0, "elements");
  const duk_idx_t elements = duk_get_top_index(ctx);
  if (!duk_is_array(ctx, vertices)) return push_result(ctx, false);

  const duk_size_t vertex_count = duk_get_length(ctx, vertices);
  const float* floats = push_vertex_floats(ctx, vertices, vertex_count);
  if (!adopt(script_vertices, floats, vertex_count * floats_per_vertex)) return push_result(ctx, false);

  // The vertices stay replaced even when the elements are no array.
  if (!duk_is_array(ctx, elements)) return push_result(ctx, false);
  const duk_size_t element_count = duk_get_length(ctx, elements);
  const std::uint32_t* indices = push_element_indices(ctx, elements, element_count);
  if (!adopt(script_elements, indices, element_count)) return push_result(ctx, false);

  script_geometry_changed = true;
  return push_result(ctx, true);
}
