#pragma once
// A rectangle of the tracker: a run of rows across a run of tracks, and the
// keys copied out of one, with rows counted from the block's first row.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sync/sync_track.h"

struct track_block {
  std::size_t first_track = 0;
  std::size_t last_track = 0;  // inclusive
  std::uint32_t first_row = 0;
  std::uint32_t last_row = 0;  // inclusive

  // The block from two corners in any order.
  static track_block spanning(std::size_t track_a, std::uint32_t row_a, std::size_t track_b, std::uint32_t row_b);
  bool holds(std::size_t track, std::uint32_t row) const {
    return track >= first_track && track <= last_track && row >= first_row && row <= last_row;
  }
  std::size_t track_count() const { return last_track - first_track + 1; }
  std::uint32_t row_count() const { return last_row - first_row + 1; }
};

struct copied_keys {
  std::uint32_t rows = 0;  // the block's height, 0 when nothing is held
  // One list per track of the block, rows relative to its first row.
  std::vector<std::vector<sync_key>> tracks;
};
