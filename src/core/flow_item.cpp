// A flow item hands each operation to the embedded effect its type names.

#include "core/flow_item.h"

#include "effects/json_fields.h"
#include "effects/layers_state.h"

using namespace description_json;

bool flow_item::is_loaded() const { return loaded; }

// Only the layers effect takes the given size. The name is read even when the effect's own parse
// fails, and an entry without a string "effectName" keeps the name it had.
bool flow_item::parse(const Json::Value& entry, std::int32_t width, std::int32_t height) {
  bool result = false;
  switch (type) {
    case effect_single_shader:
      result = single_shader.parse(entry);
      break;
    case effect_geometry:
      // A geometry entry draws into the window, never into a target of its own.
      result = geometry.parse(entry, 0, 0);
      break;
    case effect_layers:
      result = layers.parse(entry, width, height);
      break;
    case effect_none:
      break;
  }
  const Json::Value* effect_name = json_string(entry, "effectName");
  if (effect_name != nullptr) name = effect_name->asString();
  return result;
}

bool flow_item::load(demo_filesystem& fs, bool* script_ready) {
  switch (type) {
    case effect_single_shader:
      loaded = single_shader.load(&textures, fs, script_ready, false);
      break;
    case effect_geometry:
      loaded = geometry.load(&textures, fs, script_ready, false);
      break;
    case effect_layers:
      loaded = layers.load(&textures, fs, script_ready);
      break;
    case effect_none:
      break;
  }
  // Written on each call, so a later load that succeeds clears an earlier failure.
  load_failed = !loaded;
  return loaded;
}

// A started item returns true without starting its effect again, so repeated calls do no harm;
// after a failed start the next call tries once more.
bool flow_item::start(std::int32_t width, std::int32_t height, bool* script_ready) {
  // Returning before start_failed is written keeps that flag for items that did load.
  if (!loaded) return false;
  if (started) return true;
  switch (type) {
    case effect_single_shader:
      started = single_shader.start(width, height, script_ready);
      break;
    case effect_geometry:
      started = geometry.start(width, height, script_ready);
      break;
    case effect_layers:
      started = layers.start(width, height, script_ready);
      break;
    case effect_none:
      break;
  }
  start_failed = !started;
  return started;
}

// Looks at neither loaded nor started: the caller has to have started the item. Without an effect
// the answer is loaded, which load does not set for that type.
bool flow_item::render(float time, bool* script_ready) {
  switch (type) {
    case effect_single_shader:
      return single_shader.render(time, script_ready);
    case effect_geometry:
      return geometry.render(time, script_ready);
    case effect_layers:
      return layers.render(time, script_ready);
    case effect_none:
      break;
  }
  return loaded;
}

// Passes on the effect's own result and leaves loaded and started as they are; reset_item and
// rebuild_item then overwrite the whole item with another copy.
bool flow_item::stop() {
  switch (type) {
    case effect_single_shader:
      return single_shader.stop();
    case effect_geometry:
      return geometry.stop();
    case effect_layers:
      return layers.stop();
    case effect_none:
      break;
  }
  return loaded;
}

effect_file_list flow_item::files() const {
  effect_file_list files;
  switch (type) {
    case effect_single_shader:
      single_shader.list_files(files);
      break;
    case effect_geometry:
      geometry.list_files(files);
      break;
    case effect_layers:
      layers.list_files(files);
      // Each layer is a geometry effect with files of its own, added to the same list after those
      // of the layers effect.
      for (const time_line_item_geometry& layer : layers.state().layers) layer.list_files(files);
      break;
    case effect_none:
      break;
  }
  return files;
}
