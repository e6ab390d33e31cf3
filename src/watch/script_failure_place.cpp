#include "watch/script_failure_place.h"

#include <vector>

#include "core/core_texts.h"
#include "core/flow_item.h"
#include "effects/layers_state.h"
#include "effects/script_failure_text.h"
#include "effects/trigger_scripts.h"
#include "resources/loose_file.h"
#include "resources/resource_reader.h"
#include "resources/source_map.h"

namespace {

// One trigger script as the description gives it: the inline text and the
// script file appended to it.
struct script_parts {
  const char* key;
  const std::string& inline_text;
  const std::string& file;
};

// An item's copies merge the file into the text; the inline text is kept.
std::vector<script_parts> parts_of(const trigger_scripts& triggers) {
  const bool merged = triggers.merged;
  return {
      {"onLoad", merged ? triggers.inline_on_load : triggers.on_load, triggers.on_load_src},
      {"onStart", merged ? triggers.inline_on_start : triggers.on_start, triggers.on_start_src},
      {"beforeRender", merged ? triggers.inline_before_render : triggers.before_render,
       triggers.before_render_src},
      {"afterRender", merged ? triggers.inline_after_render : triggers.after_render,
       triggers.after_render_src},
  };
}

std::vector<const trigger_scripts*> trigger_sets(const flow_item& item) {
  switch (item.type) {
    case effect_single_shader:
      return {&item.single_shader.triggers};
    case effect_geometry:
      return {&item.geometry.triggers};
    case effect_layers: {
      std::vector<const trigger_scripts*> sets{&item.layers.triggers};
      for (const time_line_item_geometry& layer : item.layers.state().layers)
        sets.push_back(&layer.triggers);
      sets.push_back(&item.layers.state().final_pass.triggers);
      return sets;
    }
    case effect_none:
      break;
  }
  return {};
}

// The place of `line` of the text the engine ran: the inline text comes
// first, then a newline and the file with its includes.
std::string place_in(const script_parts& script, const flow_item& item,
                     const script_failure& failure, const source_map& file_lines) {
  const std::string in_file = script_file_error({script.key, script.inline_text, script.file, file_lines}, failure);
  if (!in_file.empty()) return in_file;
  const std::string name = item.name.empty() ? std::string("unnamed") : item.name;
  return script_error_line(core_texts::description_name, 0,
                           name + ", " + script.key + ": " + failure.message);
}

}  // namespace

std::string script_failure_place(const flow_item& item, const script_failure& failure,
                                 const demo_filesystem& fs) {
  for (const trigger_scripts* triggers : trigger_sets(item)) {
    for (const script_parts& script : parts_of(*triggers)) {
      source_map file_lines;
      std::string text = script.inline_text;
      // A missing file reads as nothing; reading it would say so on the way.
      if (!script.file.empty()) {
        text += "\n";
        if (is_regular_loose_file(script.file)) text += read_with_includes(script.file, fs, file_lines);
      }
      if (!text.empty() && text == failure.source) return place_in(script, item, failure, file_lines);
    }
  }
  return {};
}
