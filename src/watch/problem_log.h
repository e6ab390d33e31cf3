#pragma once
// The problems of a watch session: every message the player would show in
// its error box and every shader the driver rejects, written to standard
// error as one line each (a shader's at the file and line the author wrote,
// through "#include "), and kept for the status lines and the overlay.

#include <cstddef>
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "effects/gl_program.h"

class demo_filesystem;

class problem_log {
public:
  // `reader` gives the filesystem the failed shader is read from again to
  // find the author's lines; it may return null.
  explicit problem_log(std::function<const demo_filesystem*()> reader);
  ~problem_log();
  problem_log(const problem_log&) = delete;
  problem_log& operator=(const problem_log&) = delete;

  // One problem; a problem already reported since the last new_round() is
  // not written again (a drawn item that keeps failing to load).
  void report(const std::string& problem);
  void shader_failed(const shader_failure& failure);
  // Something changed: the same problem may be reported again.
  void new_round();

  // Problems reported so far, counting from the start of the session.
  std::size_t count() const { return total; }
  // The first problem reported after `count()` was `mark`; empty if none.
  std::string first_since(std::size_t mark) const;
  // The last few problems, oldest first.
  const std::deque<std::string>& recent() const { return last_problems; }

private:
  std::function<const demo_filesystem*()> reader;
  std::set<std::string> reported_this_round;
  std::deque<std::string> last_problems;
  std::size_t total = 0;
};
