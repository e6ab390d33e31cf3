#pragma once
// The demo's sync tracks, loaded from their files, and their values at a
// demo time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sync/sync_settings.h"
#include "sync/sync_track.h"

class demo_filesystem;

class sync_tracks {
public:
  using report_line = std::function<void(const std::string&)>;

  // Every declared track with the keys of its file. A missing file (or
  // something other than a regular file at its name) leaves its track
  // without keys, with one line through `report`. A damaged file leaves its
  // track without keys too, with its line through `damaged`, and false
  // comes back once every track is read.
  bool load(const sync_settings& settings, const demo_filesystem& fs, const report_line& report,
            const report_line& damaged);
  // Reads one track's file again; on a damaged file the track keeps its keys
  // and false comes back, after one line. A missing file empties the track.
  bool reload(std::size_t index, const demo_filesystem& fs, const report_line& report);

  bool empty() const { return tracks.empty(); }
  std::size_t size() const { return tracks.size(); }
  sync_track& at(std::size_t index) { return tracks[index]; }
  const sync_track& at(std::size_t index) const { return tracks[index]; }
  // The file the track is saved in.
  const std::string& file_name(std::size_t index) const { return files[index]; }
  // The declared track of that name; size() when there is none.
  std::size_t find(const std::string& name) const;

  // Changes with every load and reload of track files, in any set of
  // tracks: keys edited elsewhere know when a file read replaced theirs.
  std::uint64_t revision() const { return file_revision; }

  double rows_per_second() const { return rate; }
  // The "sync" block's rows per beat; 0 when it gave rows per second.
  double rows_per_beat() const { return beat_rows; }
  double row_at(double demo_time) const { return demo_time * rate; }
  // Each track's value at `demo_time`, in declared order. Each track keeps
  // the segment of its last value, so frames that move forward find theirs
  // without a search.
  void values_at(double demo_time, std::vector<float>& values);

private:
  double rate = 0.0;
  double beat_rows = 0.0;
  std::uint64_t file_revision = 0;
  std::vector<sync_track> tracks;
  std::vector<std::string> files;

  enum class file_state { read, missing, damaged };
  file_state read_keys(std::size_t index, const demo_filesystem& fs, const report_line& report,
                       const report_line& damaged);
};
