// Reading the description again while a demo plays, and rebuilding one flow
// item from its prototype: the author tools change a running demo this way,
// and a failure leaves what plays untouched.

#include <utility>

#include "core/demo_engine.h"

namespace {

// Everything the description fills in, set aside while a new text is read.
struct description_parts {
  bool native_screen;
  bool windowed;
  std::int32_t width;
  std::int32_t height;
  bool pre_load_all;
  std::string default_music;
  std::string on_load;
  std::string on_start;
  std::string on_load_name;
  std::string on_start_name;
  Json::Value description;
  // Moved, not copied: the items keep pointing at these same texture assets.
  std::vector<texture_asset> textures;
  std::vector<audio_asset> music_assets;
  std::vector<flow_item> flow;
  std::vector<flow_item> active_items;
  std::vector<flow_item> pending_items;
};

description_parts take_parts(demo_engine& engine) {
  description_parts parts{engine.native_screen, engine.windowed, engine.width, engine.height,
                          engine.pre_load_all, std::move(engine.default_music),
                          std::move(engine.on_load), std::move(engine.on_start),
                          std::move(engine.on_load_name), std::move(engine.on_start_name),
                          std::move(engine.description), std::move(engine.textures),
                          std::move(engine.music_assets), std::move(engine.flow),
                          std::move(engine.active_items), std::move(engine.pending_items)};
  engine.default_music.clear();
  engine.on_load.clear();
  engine.on_start.clear();
  engine.on_load_name.clear();
  engine.on_start_name.clear();
  engine.description = Json::Value();
  engine.textures.clear();
  engine.music_assets.clear();
  engine.flow.clear();
  engine.active_items.clear();
  engine.pending_items.clear();
  return parts;
}

void restore_parts(demo_engine& engine, description_parts& parts) {
  engine.native_screen = parts.native_screen;
  engine.windowed = parts.windowed;
  engine.width = parts.width;
  engine.height = parts.height;
  engine.pre_load_all = parts.pre_load_all;
  engine.default_music = std::move(parts.default_music);
  engine.on_load = std::move(parts.on_load);
  engine.on_start = std::move(parts.on_start);
  engine.on_load_name = std::move(parts.on_load_name);
  engine.on_start_name = std::move(parts.on_start_name);
  engine.description = std::move(parts.description);
  engine.textures = std::move(parts.textures);
  engine.music_assets = std::move(parts.music_assets);
  engine.flow = std::move(parts.flow);
  engine.active_items = std::move(parts.active_items);
  engine.pending_items = std::move(parts.pending_items);
}

void stop_loaded(std::vector<flow_item>& items) {
  for (flow_item& item : items) {
    if (item.is_loaded()) item.stop();
  }
}

}  // namespace

bool demo_engine::reload_description() {
  if (description_reader == nullptr) return false;
  description_parts old_parts = take_parts(*this);
  if (!read_description()) {
    restore_parts(*this, old_parts);
    description_loaded = true;
    return false;
  }
  stop_loaded(old_parts.active_items);
  stop_loaded(old_parts.pending_items);
  load_sync_tracks();
  return true;
}

bool demo_engine::rebuild_item(flow_item& item) {
  if (item.flow_position >= flow.size()) return false;
  flow_item fresh = flow[item.flow_position];
  if (!fresh.load(filesystem, &script_ready)) {
    // What the failed load made is released; the old item's objects were
    // never touched.
    fresh.stop();
    return false;
  }
  // A copy whose start fails (its onStart script throws or does not parse)
  // is no better than one that does not load. The script runs before the
  // effect binds anything, so a failed start leaves the GL state of `item`
  // as it was.
  const bool due_to_start = item.started || item.start_failed;
  if (due_to_start && !fresh.start(window_width, window_height, &script_ready)) {
    fresh.stop();
    return false;
  }
  if (item.is_loaded()) item.stop();
  item = fresh;
  return true;
}
