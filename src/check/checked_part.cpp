#include "check/check_context.h"

#include "check/description_source.h"
#include "core/flow_item.h"
#include "effects/layers_state.h"

namespace {

// Every single-shader effect draws with this vertex shader.
const char* const default_vertex_shader = "data/base3.vs";

checked_part geometry_part(const time_line_item_geometry& geometry, const Json::Value& node) {
  checked_part part;
  part.node = &node;
  part.shaders = {{"vs_src", geometry.vs_src}, {"fs_src", geometry.fs_src}};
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
    part.shaders = {{nullptr, default_vertex_shader}, {"src", item.single_shader.src}};
    parts.push_back(part);
  } else if (item.type == effect_geometry) {
    parts.push_back(geometry_part(item.geometry, entry));
  } else if (item.type == effect_layers) {
    const layers_state& state = item.layers.state();
    checked_part final_pass;
    final_pass.node = &entry;
    // Until it is loaded, the final pass holds its sources' names.
    final_pass.shaders = {{"final_vs", state.final_pass.vertex_source},
                          {"final_fs", state.final_pass.fragment_source}};
    parts.push_back(final_pass);
    const Json::Value* layers = description_source::member(entry, "layers");
    if (layers == nullptr || !layers->isArray() || layers->size() != state.layers.size())
      return parts;
    for (Json::ArrayIndex i = 0; i < layers->size(); ++i)
      parts.push_back(geometry_part(state.layers[i], (*layers)[i]));
  }
  return parts;
}
