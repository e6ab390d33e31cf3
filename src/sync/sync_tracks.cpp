/*
 * Fills the declared tracks with the keys of their files and samples them at a demo time. load and
 * reload both go through read_keys, which tells the caller whether the file was read, missing or
 * damaged and sends its one line to the callback that fits. tracks and files run in parallel: one
 * index stands for a track and its file in both, so they must grow together.
 */
#include "sync/sync_tracks.h"

#include <cstdio>

#include "resources/resource_messages.h"
#include "resources/resource_reader.h"
#include "sync/sync_format.h"
#include "sync/sync_texts.h"
#include "sync/track_file.h"

namespace {

std::string line(const char* format, const std::string& a, const std::string& b,
                 const std::string& c = std::string()) {
  return sync_formatted(format, a.c_str(), b.c_str(), c.c_str());
}

// One counter serves every sync_tracks, so two sets never take the same revision. The first one
// handed out is 1, which leaves 0 to a set that has not read anything.
std::uint64_t next_revision() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace

bool sync_tracks::load(const sync_settings& settings, const demo_filesystem& fs, const report_line& report,
                       const report_line& damaged) {
  // read_keys takes a revision per track, but settings without tracks never reach it, and the load
  // must show all the same.
  file_revision = next_revision();
  rate = settings.rows_per_second;
  beat_rows = settings.rows_per_beat;
  tracks.clear();
  files.clear();
  bool all_read = true;
  for (const std::string& name : settings.tracks) {
    tracks.emplace_back(name);
    files.push_back(track_file_name(settings.path, name));
    // The call stands before && so that it runs for each track; the other way round, one damaged
    // file would leave the tracks after it unread.
    all_read = read_keys(tracks.size() - 1, fs, report, damaged) != file_state::damaged && all_read;
  }
  return all_read;
}

bool sync_tracks::reload(std::size_t index, const demo_filesystem& fs, const report_line& report) {
  return read_keys(index, fs, report, report) != file_state::damaged;
}

sync_tracks::file_state sync_tracks::read_keys(std::size_t index, const demo_filesystem& fs,
                                               const report_line& report, const report_line& damaged) {
  file_revision = next_revision();
  const loose_entry entry = resource_entry_at(fs, files[index]);
  if (entry != loose_entry::regular_file) {
    tracks[index].replace_keys({});
    if (entry == loose_entry::nothing) {
      report(line(sync_texts::track_file_missing, tracks[index].name(), files[index]));
    } else {
      report(line(sync_texts::track_file_not_regular, tracks[index].name(), files[index],
                  resource_messages::not_a_file(entry)));
    }
    return file_state::missing;
  }
  const std::vector<std::uint8_t> bytes = read_resource(fs, files[index]);
  std::vector<sync_key> keys;
  std::string problem;
  // On failure the track is not touched: after load it is still new and empty, after reload it
  // holds its earlier keys.
  if (!decode_track_file(bytes, keys, problem)) {
    damaged(line(sync_texts::track_file_damaged, tracks[index].name(), files[index], problem));
    return file_state::damaged;
  }
  tracks[index].replace_keys(std::move(keys));
  return file_state::read;
}

std::size_t sync_tracks::find(const std::string& name) const {
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].name() == name) return i;
  }
  return tracks.size();
}

void sync_tracks::values_at(double demo_time, std::vector<float>& values) {
  const double row = row_at(demo_time);
  values.resize(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) values[i] = tracks[i].value_following(row);
}
