#pragma once
// The record of a multi-layer effect: its parts and the window size.

#include <cstdint>
#include <string>
#include <vector>

#include "effects/time_line_item_geometry.h"
#include "effects/time_line_item_single_shader.h"

class texture_asset;

struct layers_state {
  const std::vector<texture_asset*>* texture_assets = nullptr;  // not owned
  std::vector<time_line_item_geometry> layers;
  time_line_item_single_shader final_pass;
  // The final pass's "final_vs" as the entry names it.
  std::string final_vertex_name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Filter of the final pass's entry textures.
  bool filtering = true;
};
