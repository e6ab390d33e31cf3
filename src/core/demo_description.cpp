// Reading "data/demo.json": parsing it, validating it and filling the engine
// with its configuration and its assets. The flow is read in
// flow_parsing.cpp.

#include "core/demo_description.h"

#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "core/description_places.h"
#include "effects/json_fields.h"
#include "core/json_text.h"
#include "core/stop_signals.h"
#include "effects/description_problems.h"
#include "effects/script_places.h"
#include "resources/resource_reader.h"
#include "resources/source_map.h"
#include "scripting/script_engine.h"

using namespace description_json;

namespace {

// A text that does not parse gives a null description, which the
// validation then rejects; the parser's reasons go to standard error so that
// the author learns where the text is broken.
Json::Value parse_json_text(const std::string& text, const source_map& origins,
                            description_places& places) {
  Json::Value root;
  std::string errors;
  if (!places.parse(text, origins, root, errors)) {
    std::cerr << core_texts::description_name << core_texts::json_error << errors << std::flush;
  }
  return root;
}

// While the description is read, the trigger readers learn where each
// inline script stands in it.
class script_places_scope {
public:
  explicit script_places_scope(const description_places& places) {
    set_script_place_finder([&places](const Json::Value& value) { return places.place_of(value); });
  }
  ~script_places_scope() { set_script_place_finder({}); }
  script_places_scope(const script_places_scope&) = delete;
  script_places_scope& operator=(const script_places_scope&) = delete;
};

// The name of the demo's own script in the line that says it ran past its
// time limit.
std::string demo_script_name(const Json::Value* inline_text, const Json::Value* file,
                             const char* trigger) {
  if (file == nullptr && inline_text == nullptr) return {};
  return script_name(file != nullptr ? file->asString() : std::string(),
                     inline_text != nullptr ? script_place_of(*inline_text) : std::string(), trigger);
}

// The text of a script resource appended to a demo script: a newline, then
// the resource's expanded text. `origin` keeps where each part came from.
void append_script_file(std::string& script, const Json::Value* inline_text, const Json::Value* name,
                        demo_filesystem& reader, demo_script_origin& origin) {
  origin = demo_script_origin{};
  origin.inline_text = script;
  if (inline_text != nullptr) origin.place = script_place_of(*inline_text);
  if (name == nullptr) return;
  origin.file = name->asString();
  script += '\n';
  script += read_with_includes(origin.file, reader, origin.file_lines);
}

// While an author tool listens, every broken element is reported and the
// list is read to its end; the result stays false.
template <class asset_type>
bool parse_asset_list(const Json::Value& list, std::vector<asset_type>& assets) {
  bool valid = true;
  for (const Json::Value& element : list) {
    const Json::Value* ref = json_string(element, "ref");
    const Json::Value* path = json_string(element, "path");
    if (ref == nullptr || path == nullptr) {
      valid = false;
      const bool go_on = element.isObject()
                             ? (ref != nullptr || report_required_key(element, "ref", "string")) &&
                                   (path != nullptr || report_required_key(element, "path", "string"))
                             : report_required_value(element, "object");
      if (!go_on) return false;
      continue;
    }
    asset_type asset;
    asset.ref = ref->asString();
    asset.path = path->asString();
    assets.push_back(asset);
  }
  return valid;
}

// The configured size is a 32-bit integer; an author tool hears of a value
// that the conversion changes, and of a size no window can have (the player
// then fails to create its window).
void report_changed_size(const Json::Value& config, const char* key, std::int32_t converted) {
  if (!description_problems_wanted()) return;
  const Json::Value& value = config[key];
  const bool changed = static_cast<double>(converted) != value.asDouble();
  if (changed) report_changed_number(value, converted, "32-bit integer");
  if (converted > 0) return;
  std::ostringstream message;
  message.precision(17);
  message << core_texts::no_window_of_size << key << " of " << converted;
  if (changed) message << " (" << value.asDouble() << core_texts::as_32_bit_integer << ")";
  message << core_texts::no_window_of_size_end;
  report_description_problem(config, key, description_severity::error, message.str());
}

}  // namespace

bool demo_engine::load_description(demo_filesystem& reader) {
  if (description_loaded) return true;
  description_reader = &reader;
  script_engine_started = true;
  // A stop request ends a running script at once, not when it returns.
  script_watchdog_set_stop_query(stop_signal_received);
  if (!script_engine_init(script_ready)) return false;
  return read_description();
}

bool demo_engine::read_description() {
  try {
    source_map origins;
    const std::string text = read_with_includes(core_texts::description_name, *description_reader, origins);
    description_places places;
    description = parse_json_text(text, origins, places);
    const script_places_scope naming(places);
    // Interpreting the description is inside the same guard: a library that
    // throws while a key is read rejects the description instead of ending
    // the program.
    description_loaded = parse_description();
    return description_loaded;
  } catch (const std::exception& error) {
    std::cerr << core_texts::description_name << ": " << error.what() << std::endl;
    return false;
  }
}

bool demo_engine::parse_description() {
  if (!parse_configuration(description, *this, *description_reader)) return false;
  std::cout << core_texts::config_parsed << std::endl;
  if (!parse_assets(description, *this)) return false;
  std::cout << core_texts::assets_parsed << music_assets.size() << core_texts::assets_textures
            << textures.size() << core_texts::assets_end << std::endl;
  if (json_array(description, "flow") == nullptr) return false;
  return parse_flow();
}

bool demo_engine::choose_default_music() {
  for (const audio_asset& asset : music_assets) {
    if (asset.ref == default_music) {
      music = asset;
      return true;
    }
  }
  return false;
}

bool parse_configuration(const Json::Value& description, demo_engine& engine,
                         demo_filesystem& reader) {
  const Json::Value* config = json_object(description, "configuration");
  if (config == nullptr) {
    report_required_key(description, "configuration", "object");
    return false;
  }

  const Json::Value* native_screen = json_bool(*config, "nativeScreen");
  const Json::Value* windowed = json_bool(*config, "windowed");
  const Json::Value* pre_load_all = json_bool(*config, "preLoadAll");
  const Json::Value* default_music = json_string(*config, "defaultMusic");
  const Json::Value* on_load = json_string(*config, "onLoad");
  const Json::Value* on_load_src = json_string(*config, "onLoadSrc");
  const Json::Value* on_start = json_string(*config, "onStart");
  const Json::Value* on_start_src = json_string(*config, "onStartSrc");

  if (pre_load_all != nullptr) engine.pre_load_all = pre_load_all->asBool();
  if (native_screen != nullptr) engine.native_screen = native_screen->asBool();
  if (windowed != nullptr) engine.windowed = windowed->asBool();

  bool result = true;
  if (!engine.native_screen) {
    const Json::Value* width = json_number(*config, "width");
    const Json::Value* height = json_number(*config, "height");
    if (width != nullptr && height != nullptr) {
      engine.width = static_cast<std::int32_t>(json_number_to_u32(*width));
      engine.height = static_cast<std::int32_t>(json_number_to_u32(*height));
      report_changed_size(*config, "width", engine.width);
      report_changed_size(*config, "height", engine.height);
    } else {
      if (width == nullptr) report_required_key(*config, "width", "number");
      if (height == nullptr) report_required_key(*config, "height", "number");
      result = false;
    }
  }

  if (default_music != nullptr) engine.default_music = default_music->asString();
  if (on_load != nullptr) engine.on_load = on_load->asString();
  append_script_file(engine.on_load, on_load, on_load_src, reader, engine.on_load_origin);
  if (on_start != nullptr) engine.on_start = on_start->asString();
  append_script_file(engine.on_start, on_start, on_start_src, reader, engine.on_start_origin);
  engine.on_load_name = demo_script_name(on_load, on_load_src, "onLoad");
  engine.on_start_name = demo_script_name(on_start, on_start_src, "onStart");
  return result;
}

bool parse_assets(const Json::Value& description, demo_engine& engine) {
  const Json::Value* assets = json_object(description, "assets");
  if (assets == nullptr) {
    report_required_key(description, "assets", "object");
    return false;
  }
  // While an author tool listens, the textures are read after broken music.
  bool valid = true;
  const Json::Value* music = json_array(*assets, "music");
  if (music != nullptr && !parse_music_assets(*music, engine)) {
    std::cout << core_texts::sound_assets_failed << std::endl;
    if (!description_problems_wanted()) return false;
    valid = false;
  }
  const Json::Value* textures = json_array(*assets, "textures");
  if (textures != nullptr && !parse_texture_assets(*textures, engine)) {
    std::cout << core_texts::texture_assets_failed << std::endl;
    return false;
  }
  return valid;
}

bool parse_music_assets(const Json::Value& music, demo_engine& engine) {
  return parse_asset_list(music, engine.music_assets);
}

bool parse_texture_assets(const Json::Value& textures, demo_engine& engine) {
  return parse_asset_list(textures, engine.textures);
}
