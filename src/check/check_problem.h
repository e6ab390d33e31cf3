#pragma once
// One problem of a demo: where it is, how bad it is and what it is.

#include <cstdint>
#include <string>

// A note is what --verbose adds: no problem, only what was found.
enum class check_severity { error, warning, note };

struct check_location {
  std::string file;         // resource name, relative to the demo folder
  std::int32_t line = 0;    // 1-based; 0 when unknown
  std::int32_t column = 0;  // 1-based; 0 when unknown
};

struct check_problem {
  check_location where;
  check_severity severity = check_severity::error;
  std::string message;
  std::string path;  // JSON path in the description; empty when none applies
};
