#pragma once
// The description checked by the player's own readers: while they fill the
// engine they report every rule broken, at the value that breaks it.

#include <string>
#include <vector>

#include <json/value.h>

class demo_engine;
class description_source;
class problem_list;
class source_map;

struct description_reading {
  // False when the text is not JSON or not an object: nothing else of the
  // description can be checked.
  bool readable = false;
  // The flow entry of each of the engine's flow items, in order; empty when
  // they cannot be matched.
  std::vector<const Json::Value*> item_entries;
};

// Parses `expanded` into the engine's description and reads it with the
// player's readers (configuration, assets, flow). They log on standard
// output as they go; the caller silences it (see quiet_output).
description_reading check_description(const std::string& expanded, const source_map& origins,
                                      demo_engine& engine, description_source& source,
                                      problem_list& problems);
