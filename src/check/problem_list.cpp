/*
 * Keeps problems in the order they were found, with a set beside the list to turn away duplicates.
 * Filtering and ordering happen in sorted(), which works on a copy, so problems can still be added
 * afterwards.
 */
#include "check/problem_list.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

void problem_list::add(const check_problem& problem) {
  // Several readers may meet the same broken value; it is one problem.
  const bool added = seen.emplace(problem.where.file, problem.where.line, problem.where.column,
                                  static_cast<int>(problem.severity), problem.message)
                         .second;
  if (added) problems.push_back(problem);
}

std::vector<check_problem> problem_list::sorted() const {
  // Collected in a pass of its own because the error that hides a warning may have been added
  // after it. Problems without a path neither hide others nor are hidden.
  std::set<std::string> paths_in_error;
  for (const check_problem& problem : problems)
    if (problem.severity == check_severity::error && !problem.path.empty())
      paths_in_error.insert(problem.path);
  std::vector<check_problem> kept;
  for (const check_problem& problem : problems) {
    if (problem.severity == check_severity::warning && paths_in_error.count(problem.path) != 0)
      continue;
    kept.push_back(problem);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const check_problem& a, const check_problem& b) {
    return std::tie(a.where.file, a.where.line, a.where.column) <
           std::tie(b.where.file, b.where.line, b.where.column);
  });
  return kept;
}

std::size_t problem_list::count(check_severity severity) const {
  std::size_t found = 0;
  // Counts over sorted() rather than the raw list, so the totals agree with the problems a report
  // prints.
  for (const check_problem& problem : sorted())
    if (problem.severity == severity) ++found;
  return found;
}

std::size_t problem_list::errors() const { return count(check_severity::error); }

std::size_t problem_list::warnings() const { return count(check_severity::warning); }
