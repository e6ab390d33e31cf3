// What the drivers ask of a running demo besides the frame step: its files,
// its time line, its music. They go through these operations, not through
// the engine's members.

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/demo_engine.h"

void demo_engine::open_files() {
  if (loose_files_only) {
    filesystem.open_loose_files();
  } else {
    filesystem.open();
  }
}

const flow_item* demo_engine::drawn_item() const {
  return active_items.empty() ? nullptr : &active_items.front();
}

double demo_engine::last_item_start() const {
  double start = 0.0;
  for (const flow_item& item : flow) {
    if (std::isfinite(item.start_time)) start = std::max(start, static_cast<double>(item.start_time));
  }
  return start;
}

double demo_engine::time_line_end() const {
  double end = 0.0;
  for (const flow_item& item : flow) end = std::max(end, static_cast<double>(item.end_time));
  return end;
}

std::vector<flow_item*> demo_engine::items_in_play() {
  std::vector<flow_item*> items;
  items.reserve(active_items.size() + pending_items.size());
  for (flow_item& item : active_items) items.push_back(&item);
  for (flow_item& item : pending_items) items.push_back(&item);
  return items;
}

const flow_item& demo_engine::prototype_of(const flow_item& item) const {
  return flow[item.flow_position];
}

void demo_engine::reset_item(flow_item& item) {
  item.stop();
  item = flow[item.flow_position];
}

void demo_engine::forget_texture_files(const std::set<std::string>& paths) {
  for (texture_asset& texture : textures) {
    if (paths.count(texture.path) != 0) texture.unload();
  }
}

double demo_engine::music_position() const { return music.loaded ? music.position() : -1.0; }

const audio_asset* demo_engine::default_music_asset() const {
  for (const audio_asset& asset : music_assets) {
    if (asset.ref == default_music) return &asset;
  }
  return nullptr;
}

// Some audio drivers open one device at a time: the old music is closed
// before the new one opens, and opened again should the new one fail.
bool demo_engine::replace_music(const audio_asset& next) {
  const audio_asset previous = music;
  music = next;
  if (music.load(filesystem)) return true;
  music = previous;
  music.load(filesystem);
  return false;
}

bool demo_engine::parse_description_with(const std::function<bool(Json::Value&)>& parse) {
  if (!parse(description)) return false;
  description_reader = &filesystem;
  return true;
}

bool demo_engine::decode_texture(std::size_t index) { return textures[index].load(filesystem); }

bool demo_engine::probe_music(std::size_t index, double& seconds, std::string& refusal) {
  return music_assets[index].probe(filesystem, seconds, refusal);
}

void demo_engine::load_every_item_once() {
  bool no_script = false;
  for (flow_item& item : flow) {
    item.load(filesystem, &no_script);
    item.stop();
  }
}

void description_content::stop_loaded_items() {
  for (std::vector<flow_item>* list : {&active_items, &pending_items}) {
    for (flow_item& item : *list) {
      if (item.is_loaded()) item.stop();
    }
  }
}
