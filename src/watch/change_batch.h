#pragma once
// Coalescing changes: an editor's save may touch a file several times, and
// an author may save several files at once. The batch is handed over once
// no change has come for a quiet moment (or, under a steady stream of
// changes, once it has waited long enough).

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class change_batch {
public:
  change_batch(std::int64_t quiet_ns, std::int64_t longest_wait_ns);
  void add(const std::vector<std::string>& names, std::int64_t now_ns);
  bool ready(std::int64_t now_ns) const;
  // The changed names, each once, in name order; the batch is empty after.
  std::vector<std::string> take();
  // When the first change of the batch came.
  std::int64_t first_change() const { return first_ns; }

private:
  std::int64_t quiet;
  std::int64_t longest_wait;
  std::set<std::string> names;
  std::int64_t first_ns = 0;
  std::int64_t last_ns = 0;
};
