#pragma once
// The description as the author wrote it: its expanded text parsed the way
// the player parses it, and for every parsed value its JSON path and its
// place (file, line, column) in the author's files.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <json/value.h>

#include "check/check_problem.h"
#include "resources/source_map.h"

class description_source {
public:
  // Parses `expanded` ("#include "-expanded, with `origins` saying where each
  // line came from) into `root`, which must stay where it is while this
  // object answers about it. False when it is not JSON; syntax_error() then
  // says why and where.
  bool parse(const std::string& expanded, const source_map& origins, Json::Value& root);

  const check_problem& syntax_error() const { return error; }

  // The JSON path of a value of the parsed tree ("flow[3].end"); empty for
  // the root and for a value not in the tree.
  std::string path_of(const Json::Value& value) const;
  // Where a value of the tree begins in the author's files.
  check_location locate(const Json::Value& value) const;
  // A problem at `key` of `at` (at `at` itself when `key` is null or absent):
  // its place, and a message that begins with the JSON path.
  check_problem problem_at(const Json::Value& at, const char* key, check_severity severity,
                           const std::string& message) const;
  // The value under `key` of `object`, or null.
  static const Json::Value* member(const Json::Value& object, const char* key);

private:
  void index(const Json::Value& value, const std::string& path);
  check_location locate_offset(std::size_t rewritten_offset) const;
  check_location locate_offset_in_line(std::size_t line_index) const;
  check_location locate_line_column(std::size_t line, std::size_t column) const;

  std::string text;             // expanded text
  std::string rewritten;        // what the parser read
  std::vector<std::size_t> origins_in_text;  // per rewritten byte
  std::vector<std::size_t> line_starts;      // of `text`
  source_map lines;
  check_problem error;
  std::unordered_map<const Json::Value*, std::string> paths;
};
