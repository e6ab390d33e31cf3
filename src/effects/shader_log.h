#pragma once
// Reading the lines of a GL driver's shader info log: which line and column
// of the compiled text each message is about, so that it can be shown at the
// file and line the author wrote (see source_map).

#include <cstdint>
#include <string>
#include <vector>

#include "resources/source_map.h"

struct shader_log_entry {
  std::int32_t line = 0;    // 1-based line of the compiled text; 0 unknown
  std::int32_t column = 0;  // 1-based; 0 unknown
  bool warning = false;     // the driver called it a warning, not an error
  std::string message;      // the driver's text after the location
};

// One entry per non-empty line of `log`. Knows the forms "0:12(5): error:
// msg" (Mesa), "0(12) : error C0000: msg" (NVIDIA) and "ERROR: 0:12: msg";
// a line in none of them keeps its whole text with line 0.
std::vector<shader_log_entry> parse_shader_log(const std::string& log);

// A driver message placed in the file the author wrote.
struct placed_shader_message {
  std::string file;
  std::int32_t line = 0;    // 0 when unknown
  std::int32_t column = 0;  // 0 when unknown
  bool warning = false;
  std::string message;
};

// Each entry of `log` at the file and line that `origins` gives for its
// line of the compiled text; an entry whose line is not known there stays
// on `compiled_file` without a line.
std::vector<placed_shader_message> place_shader_log(const std::string& log,
                                                    const source_map& origins,
                                                    const std::string& compiled_file);
