/*
 * Draws an effect in two stages: geometry layers go into textures, then one full-screen pass reads
 * them. parse fills the layer list and the final pass's paths, load prepares both, and start just
 * notes the size and runs its script. render does the per-frame work: each layer is started and
 * drawn, then the final pass is started, given the layers' textures and drawn. The methods share
 * the record behind layer_set, so a moved-from effect has to be assigned to before it is used
 * again.
 */
#include "effects/time_line_item_layers.h"

#include <iostream>
#include <utility>

#include <GL/glew.h>

#include "effects/description_problems.h"
#include "effects/json_fields.h"
#include "effects/layers_state.h"

using namespace description_json;

namespace {

const effect_messages::script_failure_texts& failures = effect_messages::layers_failures;

}  // namespace

time_line_item_layers::time_line_item_layers() : layer_set(std::make_unique<layers_state>()) {}

// Dereferences the other effect's record, so the source must not be a moved-from effect.
time_line_item_layers::time_line_item_layers(const time_line_item_layers& other)
    : triggers(other.triggers), layer_set(std::make_unique<layers_state>(*other.layer_set)) {}

time_line_item_layers& time_line_item_layers::operator=(const time_line_item_layers& other) {
  if (this == &other) return *this;
  triggers = other.triggers;
  // A moved-from effect has no record left to copy into.
  if (layer_set) {
    *layer_set = *other.layer_set;
  } else {
    layer_set = std::make_unique<layers_state>(*other.layer_set);
  }
  return *this;
}

// Defaulted here and not in the header, because destroying the record needs the complete
// layers_state, which the header only declares.
time_line_item_layers::time_line_item_layers(time_line_item_layers&& other) noexcept = default;
time_line_item_layers& time_line_item_layers::operator=(time_line_item_layers&& other) noexcept = default;

time_line_item_layers::~time_line_item_layers() = default;

// Layers are appended to the list, so parse expects a freshly constructed effect.
bool time_line_item_layers::parse(const Json::Value& entry, std::int32_t width,
                                  std::int32_t height) {
  std::cout << effect_messages::multilayer_preloading << std::endl;
  json_read_bool(entry, "filtering", layer_set->filtering);
  time_line_item_single_shader& final_pass = layer_set->final_pass;
  // While an author tool listens, each broken key is reported and the
  // reading goes on; the result stays false.
  bool valid = true;
  // A false answer from report_required_key ends the parse at this key; otherwise the remaining
  // keys are still checked.
  if (!json_read_string(entry, "final_vs", final_pass.vertex_source)) {
    valid = false;
    if (!report_required_key(entry, "final_vs", "string")) return false;
  }
  if (!json_read_string(entry, "final_fs", final_pass.fragment_source)) {
    valid = false;
    if (!report_required_key(entry, "final_fs", "string")) return false;
  }
  // The final pass's own parse is not called here, so its src is set by hand: its load reads the
  // fragment shader from that path.
  final_pass.src = final_pass.fragment_source;
  // Loading replaces the pass's sources by their texts; the name is kept.
  layer_set->final_vertex_name = final_pass.vertex_source;

  const Json::Value* layer_list = json_member(entry, "layers");
  // An empty array passes: the loop in parse_layers does not run and the result stays true.
  if (layer_list == nullptr || !layer_list->isArray()) {
    valid = false;
    if (!report_required_key(entry, "layers", "array")) return false;
  } else if (!parse_layers(*layer_list, width, height)) {
    valid = false;
    if (!description_problems_wanted()) return false;
  }
  // The result is ignored because an entry without triggers is still valid.
  read_triggers(entry, triggers);
  return valid;
}

bool time_line_item_layers::parse_layers(const Json::Value& layer_list, std::int32_t width,
                                         std::int32_t height) {
  bool valid = true;
  for (const Json::Value& layer_entry : layer_list) {
    time_line_item_geometry layer;
    // Reported here because layer.parse is not called for a value that is not an object.
    if (!layer_entry.isObject()) report_required_value(layer_entry, "object");
    if (!layer_entry.isObject() || !layer.parse(layer_entry, width, height)) {
      std::cout << effect_messages::multilayer_broken_layer << std::endl;
      valid = false;
      if (!description_problems_wanted()) return false;
      // The broken layer is left out of the list, and the ones after it are still checked.
      continue;
    }
    layer_set->layers.push_back(std::move(layer));
  }
  return valid;
}

// The result is that of the effect's own onLoad script; a layer or final pass that failed to load
// does not change it.
bool time_line_item_layers::load(const std::vector<texture_asset*>* texture_assets, demo_filesystem& fs, bool* script_ready) {
  layer_set->texture_assets = texture_assets;
  merge_trigger_scripts(triggers, fs);
  // The parts report their own failures; the effect goes on without them.
  for (time_line_item_geometry& layer : layer_set->layers)
    layer.load(texture_assets, fs, script_ready, true);
  // Must come before the final pass's load, which picks its texture filter from this flag.
  layer_set->final_pass.set_filtering(layer_set->filtering);
  layer_set->final_pass.load(texture_assets, fs, script_ready, false);
  std::vector<std::uint32_t> layer_textures;
  for (const time_line_item_geometry& layer : layer_set->layers)
    layer_textures.push_back(layer.render_texture());
  // The textures are passed in layer order, the same order in which render adds them.
  layer_set->final_pass.warm_up(layer_textures);
  return run_trigger_script(script_ready, triggers, trigger_kind::on_load, failures.on_load);
}

// The layers and the final pass are not started here but in render, on every frame, since each
// must bind its own state just before it draws.
bool time_line_item_layers::start(std::int32_t width, std::int32_t height, bool* script_ready) {
  layer_set->width = width;
  layer_set->height = height;
  return run_trigger_script(script_ready, triggers, trigger_kind::on_start, failures.on_start);
}

bool time_line_item_layers::render(float time, bool* script_ready) {
  // When this script fails the frame is skipped: no layer and no final pass is drawn.
  if (!run_trigger_script(script_ready, triggers, trigger_kind::before_render, failures.before_render))
    return false;
  const std::int32_t width = layer_set->width;
  const std::int32_t height = layer_set->height;
  // Each layer draws with its target's viewport; the final pass, and
  // whatever the driver draws over the frame after it, with the frame's.
  GLint frame_viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, frame_viewport);
  for (time_line_item_geometry& layer : layer_set->layers) {
    layer.start(width, height, script_ready);
    layer.render(time, script_ready);
  }
  glViewport(frame_viewport[0], frame_viewport[1], frame_viewport[2], frame_viewport[3]);
  time_line_item_single_shader& final_pass = layer_set->final_pass;
  // Without the clear the list would grow with each frame, and since its length picks the next
  // texture unit, the layers would move to higher units every time.
  final_pass.clear_layer_textures();
  final_pass.start(width, height, script_ready);
  for (const time_line_item_geometry& layer : layer_set->layers)
    final_pass.add_layer_texture(layer.render_texture());
  final_pass.render(time, script_ready);
  return run_trigger_script(script_ready, triggers, trigger_kind::after_render, failures.after_render);
}

bool time_line_item_layers::stop() {
  for (time_line_item_geometry& layer : layer_set->layers) layer.stop();
  // This releases the final pass's GL objects, so the effect needs another load before it can draw
  // again.
  layer_set->final_pass.stop();
  return true;
}

void time_line_item_layers::list_files(effect_file_list& files) const {
  // Marked false, unlike the other files here, because load does not read it: the final pass takes
  // its vertex shader from the default file.
  files.push_back({"final_vs", layer_set->final_vertex_name, effect_file::kind::shader, false});
  files.push_back({"final_fs", layer_set->final_pass.src, effect_file::kind::shader, true});
  files.push_back({nullptr, time_line_item_single_shader::default_vertex_shader_name,
                   effect_file::kind::shader, true});
  add_trigger_files(triggers, files);
}
