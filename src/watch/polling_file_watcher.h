#pragma once
// Watching files by looking at them: existence, size and modification time,
// compared with the last look.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "watch/file_watcher.h"

class polling_file_watcher : public file_watcher {
public:
  bool watch(const std::vector<std::string>& names) override;
  std::vector<std::string> changes() override;
  void reading_begins() override;

private:
  struct file_look {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const file_look& other) const {
      return exists == other.exists && size == other.size && modified == other.modified;
    }
  };
  static file_look look_at(const std::string& name);

  std::map<std::string, file_look> looks;
  // In the file system's own time unit; files written at or after it are
  // newer than the reading.
  std::int64_t reading_began = 0;
  bool reading = false;
};
