#pragma once
// The description's "sync" block: how fast rows go by, where the track files
// are and which tracks there are.

#include <string>
#include <vector>

#include <json/value.h>

struct sync_settings {
  double rows_per_second = 0.0;
  std::string path;                 // track files are PATH_NAME.track
  std::vector<std::string> tracks;  // in declared order
  // As given with "bpm"; 0 when the block gives rows per second.
  double rows_per_beat = 0.0;
};

struct sync_settings_problem {
  std::string message;
  std::string json_path;  // where in the description, e.g. "sync.bpm"
  // The value it concerns, or the object lacking `key` (null when the value
  // itself is meant); both point into the description read.
  const Json::Value* at = nullptr;
  const char* key = nullptr;
};

enum class sync_block { absent, valid, invalid };

// Reads `description`'s "sync" key. absent when there is none; invalid, with
// every problem found, when it cannot be used. A track whose GLSL name is
// one of `player_uniforms` (the uniforms the player sets itself) is refused
// like two tracks of one GLSL name: it would take that uniform over.
sync_block read_sync_settings(const Json::Value& description, const std::vector<std::string>& player_uniforms,
                              sync_settings& settings, std::vector<sync_settings_problem>& problems);
