#include "effects/geometry_keys.h"

#include "effects/json_fields.h"
#include "scripting/number_conversion.h"

namespace {

struct vertex_part {
  const char* key;
  Json::ArrayIndex components;
};

// The leading components read from each key, in vertex layout order.
constexpr vertex_part vertex_parts[] = {{"xyz", 3}, {"rgb", 3}, {"uv", 2}};

bool read_part(const Json::Value& vertex, const vertex_part& part, std::vector<float>& out) {
  const Json::Value* values = json_member(vertex, part.key);
  if (values == nullptr || !values->isArray() || values->size() < part.components) return false;
  for (Json::ArrayIndex i = 0; i < part.components; ++i) {
    const Json::Value& value = (*values)[i];
    if (!json_is_number(value)) return false;
    out.push_back(narrow_to_float(value.asDouble()));
  }
  return true;
}

bool read_vertices(const Json::Value& list, std::vector<float>& out) {
  for (const Json::Value& vertex : list) {
    if (!vertex.isObject()) return false;
    for (const vertex_part& part : vertex_parts)
      if (!read_part(vertex, part, out)) return false;
  }
  return true;
}

bool read_elements(const Json::Value& list, std::vector<std::uint32_t>& out) {
  for (const Json::Value& element : list) {
    if (!json_is_number(element)) return false;
    out.push_back(truncate_to_u32(element.asDouble()));
  }
  return true;
}

}  // namespace

bool read_geometry_lists(const Json::Value& entry, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& elements) {
  const Json::Value* vertex_list = json_member(entry, "vertices");
  const Json::Value* element_list = json_member(entry, "elements");
  if (vertex_list == nullptr || !vertex_list->isArray()) return false;
  if (element_list == nullptr || !element_list->isArray()) return false;

  std::vector<float> new_vertices;
  std::vector<std::uint32_t> new_elements;
  new_vertices.reserve(vertex_list->size() * 8);
  new_elements.reserve(element_list->size());
  if (!read_vertices(*vertex_list, new_vertices) || !read_elements(*element_list, new_elements))
    return false;
  vertices.insert(vertices.end(), new_vertices.begin(), new_vertices.end());
  elements.insert(elements.end(), new_elements.begin(), new_elements.end());
  return true;
}
