#pragma once
// Ctrl+S of the track panel: the track files of the tracks with unsaved
// edits written in the sync editor's format, each under a temporary name
// beside it and then renamed over it, so that a reader sees the old file or
// the new one, never a part. Names outside the demo's folder are refused
// before anything is written; folders of the "sync" path that are missing
// are made. What was written is remembered, so that watch does not read its
// own save again as a change.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "watch/written_files.h"

class sync_tracks;

class track_file_saver {
public:
  using report_line = std::function<void(const std::string&)>;

  // Writes the files of `which` tracks; `saved` gets the indices written.
  // False when any was refused or failed, each with one line to `problem`.
  bool save(const sync_tracks& tracks, const std::vector<std::size_t>& which, std::vector<std::size_t>& saved,
            const report_line& problem);
  // Takes out of `changed` the files whose bytes are still those written.
  void drop_own_saves(file_set& changed) const;

private:
  written_files written;
};
