#include "watch/polling_file_watcher.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// A Windows file time as one count of 100 ns.
std::int64_t count_of(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}
#endif

// The time a file was last written, in the finest unit the platform keeps:
// two saves in the same second that keep the size must still differ. The
// MinGW runtime's std::filesystem reads whole seconds only, so Windows asks
// the system for its 100 ns file time.
std::int64_t last_written(const std::filesystem::path& path) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return count_of(data.ftLastWriteTime);
#else
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(path, error);
  return error ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count());
#endif
}

// Now, in the unit of last_written().
std::int64_t file_clock_now() {
#ifdef _WIN32
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return count_of(now);
#else
  return static_cast<std::int64_t>(std::filesystem::file_time_type::clock::now().time_since_epoch().count());
#endif
}

// A file's time comes from a coarser clock than the one read above (the
// kernel stamps files with its tick, up to 10 ms behind): a file written
// just after the reading began may carry a time a little before it. The
// margin is below the quiet moment a save waits for, so the save that
// started a reload is never seen a second time.
std::int64_t file_clock_margin() {
#ifdef _WIN32
  return 100'000;  // 10 ms in 100 ns
#else
  return std::chrono::duration_cast<std::filesystem::file_time_type::duration>(std::chrono::milliseconds(10))
      .count();
#endif
}

}  // namespace

polling_file_watcher::file_look polling_file_watcher::look_at(const std::string& name) {
  std::error_code error;
  const std::filesystem::path path(name);
  file_look look;
  look.exists = std::filesystem::is_regular_file(path, error);
  if (!look.exists) return look;
  look.size = std::filesystem::file_size(path, error);
  if (error) look.size = 0;
  look.modified = last_written(path);
  return look;
}

bool polling_file_watcher::watch(const std::vector<std::string>& names) {
  std::map<std::string, file_look> next;
  for (const std::string& name : names) {
    const auto known = looks.find(name);
    // A file already watched keeps its last look, so that a change between
    // the last poll and now is still seen.
    if (known != looks.end()) {
      next[name] = known->second;
      continue;
    }
    file_look look = look_at(name);
    // Written since the reading began: perhaps after it was read, so the
    // next look reports it.
    if (reading && look.exists && look.modified >= reading_began) look = file_look{};
    next[name] = look;
  }
  looks = std::move(next);
  reading = false;
  return !looks.empty();
}

void polling_file_watcher::reading_begins() {
  reading_began = file_clock_now() - file_clock_margin();
  reading = true;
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
