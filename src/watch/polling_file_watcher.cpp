#include "watch/polling_file_watcher.h"

#include <filesystem>
#include <system_error>

polling_file_watcher::file_look polling_file_watcher::look_at(const std::string& name) {
  std::error_code error;
  const std::filesystem::path path(name);
  file_look look;
  look.exists = std::filesystem::is_regular_file(path, error);
  if (!look.exists) return look;
  look.size = std::filesystem::file_size(path, error);
  if (error) look.size = 0;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (!error) look.modified = static_cast<std::int64_t>(modified.time_since_epoch().count());
  return look;
}

bool polling_file_watcher::watch(const std::vector<std::string>& names) {
  std::map<std::string, file_look> next;
  for (const std::string& name : names) {
    const auto known = looks.find(name);
    // A file already watched keeps its last look, so that a change between
    // the last poll and now is still seen.
    next[name] = known != looks.end() ? known->second : look_at(name);
  }
  looks = std::move(next);
  return !looks.empty();
}

std::vector<std::string> polling_file_watcher::changes() {
  std::vector<std::string> changed;
  for (auto& [name, last] : looks) {
    const file_look now = look_at(name);
    if (now == last) continue;
    last = now;
    changed.push_back(name);
  }
  return changed;
}
