/*
 * Splits a flow item into parts that can be checked one at a time. Each part pairs the item's
 * shaders, and for geometry its vertices and elements, with the JSON node that describes it. A
 * part holds plain pointers into the item and the JSON tree, so both must outlive the list
 * returned by parts_of. An item of another type gives an empty list.
 */
#include "check/check_context.h"

#include "check/description_source.h"
#include "core/flow_item.h"
#include "effects/layers_state.h"

namespace {

// The shaders among the files a part's effect reads, at the keys that name
// them.
template <typename effect>
std::vector<checked_part::named_shader> shaders_of(const effect& part) {
  effect_file_list files;
  part.list_files(files);
  std::vector<checked_part::named_shader> shaders;
  for (const effect_file& file : files) {
    if (file.role == effect_file::kind::shader) shaders.push_back({file.key, file.name});
  }
  return shaders;
}

checked_part geometry_part(const time_line_item_geometry& geometry, const Json::Value& node) {
  checked_part part;
  part.node = &node;
  part.shaders = shaders_of(geometry);
  part.vertices = &geometry.vertices;
  part.elements = &geometry.elements;
  return part;
}

}  // namespace

std::vector<checked_part> parts_of(const flow_item& item, const Json::Value& entry) {
  std::vector<checked_part> parts;
  if (item.type == effect_single_shader) {
    checked_part part;
    part.node = &entry;
    part.shaders = shaders_of(item.single_shader);
    parts.push_back(part);
  } else if (item.type == effect_geometry) {
    parts.push_back(geometry_part(item.geometry, entry));
  } else if (item.type == effect_layers) {
    const layers_state& state = item.layers.state();
    checked_part final_pass;
    final_pass.node = &entry;
    final_pass.shaders = shaders_of(item.layers);
    parts.push_back(final_pass);
    const Json::Value* layers = description_source::member(entry, "layers");
    // Layers and JSON elements are paired by position, which is only meaningful when their counts
    // agree. With 3 elements but 2 layers in the state, an index could name the wrong element, so
    // only the final pass is returned.
    if (layers == nullptr || !layers->isArray() || layers->size() != state.layers.size())
      return parts;
    for (Json::ArrayIndex i = 0; i < layers->size(); ++i)
      parts.push_back(geometry_part(state.layers[i], (*layers)[i]));
  }
  return parts;
}
