#pragma once
// Where the values of the parsed description were written, as "file:line"
// through "#include ": the player names an inline script by it when the
// script runs past its time limit.

#include <cstddef>
#include <string>
#include <vector>

#include <json/value.h>

#include "resources/source_map.h"

class description_places {
public:
  // Parses `expanded` as parse_description_text does (`origins` says where
  // each of its lines came from) and keeps what locating its values needs.
  bool parse(const std::string& expanded, const source_map& origins, Json::Value& root,
             std::string& errors);
  // "file:line" where `value`, a value of the tree parsed last, begins;
  // empty when that is not known.
  std::string place_of(const Json::Value& value) const;

private:
  std::vector<std::size_t> origins_in_text;  // per byte of what the parser read
  std::vector<std::size_t> line_starts;      // of the expanded text
  source_map lines;
};
