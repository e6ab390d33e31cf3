#pragma once
// What every part of a demo check works on: the demo read as the player
// reads it, the description's places, the resources and the problems.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

class demo_engine;
class description_source;
class flow_item;
class problem_list;
class resource_probe;

struct check_context {
  demo_engine& engine;
  const description_source& source;
  const resource_probe& resources;
  problem_list& problems;
  // The flow entry of each of the engine's flow items (see description_check).
  std::vector<const Json::Value*> item_entries;
  // The default music's length in seconds; negative when unknown.
  double music_seconds = -1.0;
  // The shaders that failed to compile natively (a failed link counts for
  // its fragment shader): their errors have been said.
  std::set<std::string> failed_shaders;
};

// One drawing part of a flow entry (the entry itself, or one layer of a
// multi-layer entry) and what it names.
struct checked_part {
  struct named_shader {
    const char* key;   // the key that names it; null for the player's default
    std::string name;  // resource name
  };
  const Json::Value* node = nullptr;  // the object holding the part's keys
  std::vector<named_shader> shaders;
  const std::vector<float>* vertices = nullptr;  // geometry parts only
  const std::vector<std::uint32_t>* elements = nullptr;
};

// The parts of a flow item, read from the item the player parsed and placed
// at the keys of its entry.
std::vector<checked_part> parts_of(const flow_item& item, const Json::Value& entry);
