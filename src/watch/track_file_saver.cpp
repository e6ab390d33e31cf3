/*
 * Saves chosen tracks in two passes: the first checks the file names, the second encodes and
 * writes. The bytes of each successful write are kept by file name in written, which
 * drop_own_saves() later compares with the files reported as changed.
 */
#include "watch/track_file_saver.h"

#include "sync/sync_format.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"
#include "watch/sync_editor_link.h"
#include "watch/track_panel_texts.h"
#include "watch/written_files.h"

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
    if (!write_file_atomically(tracks.file_name(index), bytes, ".panel-saving", why)) {
      problem(sync_formatted(track_panel_texts::save_failed, tracks.file_name(index).c_str(), why.c_str()));
      all = false;
      // One failed file does not stop the rest; it stays out of saved and makes the result false.
      continue;
    }
    written[tracks.file_name(index)] = bytes;
    saved.push_back(index);
  }
  return all;
}

void track_file_saver::drop_own_saves(file_set& changed) const { drop_unchanged_writes(written, changed); }
