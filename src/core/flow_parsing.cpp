// Reading the description's "flow" array into the engine's pending items.

#include <cmath>
#include <iostream>
#include <string>

#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "effects/json_fields.h"
#include "effects/description_problems.h"

using namespace description_json;

namespace {

std::string string_or_empty(const Json::Value& entry, const char* key) {
  const Json::Value* value = json_string(entry, key);
  return value != nullptr ? value->asString() : std::string();
}

// Recognises the entry's effect kind and writes its log line; entries of an
// unknown kind get effect_none and no line.
effect_type recognise_effect(const Json::Value& entry, const std::string& effect) {
  if (effect == "single_shader") {
    std::cout << core_texts::loading_single_shader << string_or_empty(entry, "src") << std::endl;
    return effect_single_shader;
  }
  if (effect == "geometry") {
    const Json::Value* name = json_string(entry, "effectName");
    std::cout << core_texts::loading_geometry
              << (name != nullptr ? name->asString() : std::string(core_texts::unnamed_geometry))
              << std::endl;
    return effect_geometry;
  }
  if (effect == "layers") {
    std::cout << core_texts::loading_layers << string_or_empty(entry, "effectName") << std::endl;
    return effect_layers;
  }
  return effect_none;
}

// Resolves the entry's "textures" references against the engine's list.
// A reference to no asset is dropped; an element that is not an object with
// a string "ref" makes the entry fail.
bool resolve_textures(const Json::Value& entry, std::vector<texture_asset>& assets,
                      flow_item& item) {
  const Json::Value* list = json_array(entry, "textures");
  if (list == nullptr) return true;
  bool valid = true;
  for (const Json::Value& element : *list) {
    const Json::Value* ref = json_string(element, "ref");
    if (ref == nullptr) {
      valid = false;
      if (!report_required_key(element, "ref", "string")) return false;
      continue;
    }
    const std::string wanted = ref->asString();
    bool found = false;
    for (texture_asset& asset : assets) {
      if (asset.ref == wanted) {
        item.textures.push_back(&asset);
        found = true;
        break;
      }
    }
    if (!found)
      report_description_problem(element, "ref", description_severity::warning,
                                 core_texts::unknown_texture_ref + wanted + core_texts::unknown_texture_dropped);
  }
  return valid;
}

// The three keys every entry needs; while an author tool listens, each
// missing one is reported.
bool has_common_keys(const Json::Value& entry, const Json::Value* start, const Json::Value* end,
                     const Json::Value* effect) {
  if (start != nullptr && end != nullptr && effect != nullptr) return true;
  if (!entry.isObject()) {
    report_required_value(entry, "object");
    return false;
  }
  if (start == nullptr) report_required_key(entry, "start", "number");
  if (end == nullptr) report_required_key(entry, "end", "number");
  if (effect == nullptr) report_required_key(entry, "effect", "string");
  return false;
}

// A time beyond the range of a float becomes infinite: such an item never
// starts (or never ends). An author tool hears of it.
void report_infinite_time(const Json::Value& time, float converted) {
  if (description_problems_wanted() && std::isinf(converted) && std::isfinite(time.asDouble()))
    report_changed_number(time, converted, "32-bit float");
}

}  // namespace

bool demo_engine::parse_flow() {
  const Json::Value* entries = json_array(description, "flow");
  if (entries == nullptr) {
    report_required_key(description, "flow", "array");
    return false;
  }

  float expected_demo_time = 0.0f;
  bool result = true;
  for (const Json::Value& entry : *entries) {
    const Json::Value* start = json_number(entry, "start");
    const Json::Value* end = json_number(entry, "end");
    const Json::Value* effect = json_string(entry, "effect");
    if (!has_common_keys(entry, start, end, effect)) {
      result = false;
      if (description_problems_wanted()) continue;
      break;
    }
    if (end->asDouble() > static_cast<double>(expected_demo_time)) {
      expected_demo_time = json_number_to_float(*end);
    }

    flow_item item;
    item.start_time = json_number_to_float(*start);
    item.end_time = json_number_to_float(*end);
    report_infinite_time(*start, item.start_time);
    report_infinite_time(*end, item.end_time);
    item.type = recognise_effect(entry, effect->asString());
    if (item.type == effect_none) {
      report_description_problem(entry, "effect", description_severity::warning,
                                 core_texts::unknown_effect);
      continue;
    }

    const bool parsed = item.parse(entry, width, height);
    const bool resolved =
        (parsed || description_problems_wanted()) && resolve_textures(entry, textures, item);
    if (!parsed || !resolved) {
      std::cout << core_texts::flow_item_failed << std::flush;
      result = false;
      continue;
    }
    item.flow_position = flow.size();
    flow.push_back(item);
    pending_items.push_back(item);
  }

  if (!result) return false;
  std::cout << core_texts::flow_parsed << pending_items.size() << core_texts::flow_expected_time
            << static_cast<double>(expected_demo_time) << core_texts::flow_end << std::endl;
  return true;
}
