/*
 * Collects changed names in a set and keeps the times of the first and latest add, which ready()
 * measures against the two limits.
 */
#include "watch/change_batch.h"

change_batch::change_batch(std::int64_t quiet_ns, std::int64_t longest_wait_ns)
    : quiet(quiet_ns), longest_wait(longest_wait_ns) {}

void change_batch::add(const std::vector<std::string>& changed, std::int64_t now_ns) {
  if (changed.empty()) return;
  // Only an empty batch sets this, so later adds extend the quiet wait but not the longest one.
  if (names.empty()) first_ns = now_ns;
  last_ns = now_ns;
  names.insert(changed.begin(), changed.end());
}

bool change_batch::ready(std::int64_t now_ns) const {
  if (names.empty()) return false;
  return now_ns - last_ns >= quiet || now_ns - first_ns >= longest_wait;
}

std::vector<std::string> change_batch::take() {
  std::vector<std::string> taken(names.begin(), names.end());
  names.clear();
  return taken;
}
