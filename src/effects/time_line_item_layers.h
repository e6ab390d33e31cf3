#pragma once
// Geometry layers drawn into textures of their own, composed in the window
// by a final full-screen single-shader pass.

#include <cstdint>
#include <memory>
#include <vector>

#include <json/value.h>

#include "effects/effect_files.h"
#include "effects/trigger_scripts.h"

class demo_filesystem;
class texture_asset;
struct layers_state;

class time_line_item_layers {
public:
  time_line_item_layers();
  time_line_item_layers(const time_line_item_layers& other);
  time_line_item_layers& operator=(const time_line_item_layers& other);
  // Moves hand the GL objects over: the moved-from effect owns none.
  time_line_item_layers(time_line_item_layers&& other) noexcept;
  time_line_item_layers& operator=(time_line_item_layers&& other) noexcept;
  virtual ~time_line_item_layers();

  // `width` and `height` are the demo's configured size: every layer's
  // render target size.
  bool parse(const Json::Value& entry, std::int32_t width, std::int32_t height);
  bool load(const std::vector<texture_asset*>* texture_assets, demo_filesystem& fs, bool* script_ready);
  bool start(std::int32_t width, std::int32_t height, bool* script_ready);
  bool render(float time, bool* script_ready);
  bool stop();
  // The final pass's files ("final_vs", "final_fs", the default vertex
  // shader) and the effect's trigger script files; each layer names its own.
  void list_files(effect_file_list& files) const;

  const layers_state& state() const { return *layer_set; }

  trigger_scripts triggers;

private:
  bool parse_layers(const Json::Value& layer_list, std::int32_t width, std::int32_t height);

  std::unique_ptr<layers_state> layer_set;
};
