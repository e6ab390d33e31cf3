/*
 * Reads a geometry entry's vertex and element lists into flat arrays, checking each value on the
 * way. read_geometry_lists fills local lists through read_vertices, read_part and read_elements,
 * and appends them to the caller's lists only when everything was valid. Each reader keeps two
 * decisions apart: whether the result is still valid, and whether to go on after a bad value so
 * that an author tool hears of further problems. Without such a tool, reading ends at the first
 * error.
 */
#include "effects/geometry_keys.h"

#include "effects/description_problems.h"
#include "effects/json_fields.h"
#include "scripting/number_conversion.h"

using namespace description_json;

namespace {

struct vertex_part {
  const char* key;
  Json::ArrayIndex components;
};

// The leading components read from each key, in vertex layout order.
constexpr vertex_part vertex_parts[] = {{"xyz", 3}, {"rgb", 3}, {"uv", 2}};

// While an author tool listens, a broken value is reported and reading goes
// on to find the next; the result stays false.
bool read_part(const Json::Value& vertex, const vertex_part& part, std::vector<float>& out) {
  const Json::Value* values = json_member(vertex, part.key);
  if (values == nullptr || !values->isArray()) {
    report_required_key(vertex, part.key, "array");
    return false;
  }
  // Extra numbers are allowed and ignored: an "xyz" of four values gives its first three.
  if (values->size() < part.components) {
    report_description_problem(vertex, part.key, description_severity::error,
                               geometry_key_texts::too_few_numbers(part.components));
    return false;
  }
  bool valid = true;
  for (Json::ArrayIndex i = 0; i < part.components; ++i) {
    const Json::Value& value = (*values)[i];
    if (!json_is_number(value)) {
      valid = false;
      // The report's result says whether to go on. Values read so far stay in out, which is
      // harmless because the caller discards the whole list when the result is false.
      if (!report_required_value(value, "number")) return false;
      continue;
    }
    out.push_back(narrow_to_float(value.asDouble()));
  }
  return valid;
}

bool read_vertices(const Json::Value& list, std::vector<float>& out) {
  bool valid = true;
  for (const Json::Value& vertex : list) {
    if (!vertex.isObject()) {
      valid = false;
      if (!report_required_value(vertex, "object")) return false;
      continue;
    }
    for (const vertex_part& part : vertex_parts) {
      // The part has already reported its problem; what is left to decide is whether the remaining
      // parts and vertices are still worth checking.
      if (read_part(vertex, part, out)) continue;
      valid = false;
      if (!description_problems_wanted()) return false;
    }
  }
  return valid;
}

bool read_elements(const Json::Value& list, std::vector<std::uint32_t>& out) {
  bool valid = true;
  for (const Json::Value& element : list) {
    if (!json_is_number(element)) {
      valid = false;
      if (!report_required_value(element, "number")) return false;
      continue;
    }
    const std::uint32_t index = truncate_to_u32(element.asDouble());
    // A number that does not survive the conversion to an index unchanged is reported, but the
    // converted index is still used and the list stays valid.
    if (description_problems_wanted() && static_cast<double>(index) != element.asDouble())
      report_changed_number(element, index, geometry_key_texts::index_type);
    out.push_back(index);
  }
  return valid;
}

}  // namespace

bool read_geometry_lists(const Json::Value& entry, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& elements) {
  const Json::Value* vertex_list = json_member(entry, "vertices");
  const Json::Value* element_list = json_member(entry, "elements");
  const bool vertices_listed = vertex_list != nullptr && vertex_list->isArray();
  const bool elements_listed = element_list != nullptr && element_list->isArray();
  // A missing list ends the call unless the report asks to go on; then the other list is still
  // checked, although the result can no longer be true.
  if (!vertices_listed && !report_required_key(entry, "vertices", "array")) return false;
  if (!elements_listed && !report_required_key(entry, "elements", "array")) return false;

  std::vector<float> new_vertices;
  std::vector<std::uint32_t> new_elements;
  bool valid = vertices_listed && elements_listed;
  if (vertices_listed) {
    new_vertices.reserve(vertex_list->size() * 8);
    // The read stands before && valid so that it runs even when valid is already false; the other
    // order would skip it and its reports.
    valid = read_vertices(*vertex_list, new_vertices) && valid;
  }
  // After a bad vertex the elements are read only to find more problems for a listening tool.
  if ((valid || description_problems_wanted()) && elements_listed) {
    new_elements.reserve(element_list->size());
    valid = read_elements(*element_list, new_elements) && valid;
  }
  if (!valid) return false;
  // Reached only when both lists are valid. Indices are appended as written, not shifted by the
  // number of vertices the caller's list already held.
  vertices.insert(vertices.end(), new_vertices.begin(), new_vertices.end());
  elements.insert(elements.end(), new_elements.begin(), new_elements.end());
  return true;
}

std::string geometry_key_texts::too_few_numbers(unsigned components) {
  return "needs at least " + std::to_string(components) + " numbers";
}
