#include "watch/track_file_saver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "sync/sync_format.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"
#include "watch/sync_editor_link.h"
#include "watch/track_panel_texts.h"

namespace {

std::vector<std::uint8_t> bytes_on_disk(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes under "NAME.panel-saving", flushed and closed, then renamed
// over NAME; `why` says what failed.
bool replace_file(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(name);
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), error);
    if (error) {
      why = error.message();
      return false;
    }
  }
  const std::string temporary = name + ".panel-saving";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const int saved_errno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    why = std::strerror(written ? errno : saved_errno);
    fs::remove(temporary, error);
    return false;
  }
  fs::rename(temporary, target, error);
  if (error) {
    why = error.message();
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace

bool track_file_saver::save(const sync_tracks& tracks, const std::vector<std::size_t>& which,
                            std::vector<std::size_t>& saved, const report_line& problem) {
  saved.clear();
  for (std::size_t index : which) {
    if (!stays_in_demo_folder(tracks.file_name(index))) {
      problem(sync_formatted(track_panel_texts::save_refused, tracks.file_name(index).c_str()));
      return false;
    }
  }
  bool all = true;
  for (std::size_t index : which) {
    const std::vector<std::uint8_t> bytes = encode_track_file(tracks.at(index).keys());
    std::string why;
    if (!replace_file(tracks.file_name(index), bytes, why)) {
      problem(sync_formatted(track_panel_texts::save_failed, tracks.file_name(index).c_str(), why.c_str()));
      all = false;
      continue;
    }
    written[tracks.file_name(index)] = bytes;
    saved.push_back(index);
  }
  return all;
}

void track_file_saver::drop_own_saves(file_set& changed) const {
  for (const auto& [name, bytes] : written) {
    if (changed.count(name) != 0 && bytes_on_disk(name) == bytes) changed.erase(name);
  }
}
