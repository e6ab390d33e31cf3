#pragma once
// Every problem a check found, each once, in the order of the files and
// lines they concern.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check/check_problem.h"

class problem_list {
public:
  void add(const check_problem& problem);
  // The problems sorted by file, line and column (a problem without a line
  // first in its file), those found first first among equals. A warning
  // about a JSON path that also has an error is left out: the error says
  // more.
  std::vector<check_problem> sorted() const;
  std::size_t errors() const;
  std::size_t warnings() const;

private:
  std::size_t count(check_severity severity) const;
  std::vector<check_problem> problems;
  std::set<std::tuple<std::string, std::int32_t, std::int32_t, int, std::string>> seen;
};
