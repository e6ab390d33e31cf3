#include "effects/script_places.h"

#include <cstdio>
#include <utility>

#include "effects/effect_messages.h"
#include "scripting/script_memory.h"

namespace {

// Set only while a description is read, on the main thread.
script_place_finder place_finder;

}  // namespace

void set_script_place_finder(script_place_finder finder) { place_finder = std::move(finder); }

std::string script_place_of(const Json::Value& value) {
  return place_finder ? place_finder(value) : std::string();
}

std::string script_name(const std::string& file, const std::string& place, const char* trigger) {
  const std::string& where =
      !file.empty() ? file : (!place.empty() ? place : std::string(effect_messages::inline_script));
  return where + " (" + trigger + ")";
}

// Written like the engine's own error lines, flushed so that it keeps its
// place among them and the box's text on standard error.
bool report_script_limit(const std::string& name, script_outcome outcome, script_budget budget) {
  const bool per_frame = budget == script_budget::per_frame;
  if (outcome == script_outcome::timed_out) {
    std::printf(per_frame ? effect_messages::script_dropped : effect_messages::script_timed_out, name.c_str(),
                script_watchdog_seconds(budget));
  } else if (outcome == script_outcome::out_of_memory) {
    std::printf(per_frame ? effect_messages::script_out_of_memory_dropped : effect_messages::script_out_of_memory,
                name.c_str(), script_memory_limit_mib());
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}
