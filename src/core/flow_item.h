#pragma once
// One entry of the demo's time line: its times, its kind of effect, its
// texture assets and one embedded effect object of each kind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "effects/time_line_item_geometry.h"
#include "effects/time_line_item_layers.h"
#include "effects/time_line_item_single_shader.h"

class demo_filesystem;
class texture_asset;

enum effect_type : std::int32_t {
  effect_none = 0,
  effect_single_shader = 1,
  effect_geometry = 2,
  effect_layers = 3,
};

class flow_item {
public:
  float start_time = 0.0f;
  float end_time = 0.0f;
  effect_type type = effect_none;
  std::string name;
  // Not owned: elements of the engine's texture list, which never changes
  // once the flow has been read.
  std::vector<texture_asset*> textures;
  time_line_item_single_shader single_shader;
  time_line_item_geometry geometry;
  time_line_item_layers layers;
  bool loaded = false;
  bool started = false;
  // Which element of the engine's parsed flow this item is a copy of, so
  // that it can be rebuilt from its untouched prototype.
  std::size_t flow_position = 0;
  // The last load failed; the frame loop may leave such an item alone until
  // something changes (see demo_engine::retry_failed_loads).
  bool load_failed = false;
  // The last start was tried on a loaded item and failed.
  bool start_failed = false;

  bool is_loaded() const;
  bool parse(const Json::Value& entry, std::int32_t width, std::int32_t height);
  bool load(demo_filesystem& fs, bool* script_ready);
  bool start(std::int32_t width, std::int32_t height, bool* script_ready);
  bool render(float time, bool* script_ready);
  bool stop();
  // The files its effect reads, every part's (each layer's too); the
  // textures are in `textures`.
  effect_file_list files() const;
};
