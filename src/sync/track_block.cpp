/*
 * Puts two corners in order: track 3, row 8 and track 1, row 20 give tracks 1 to 3, rows 8 to 20.
 */
#include "sync/track_block.h"

#include <algorithm>

track_block track_block::spanning(std::size_t track_a, std::uint32_t row_a, std::size_t track_b,
                                  std::uint32_t row_b) {
  track_block block;
  block.first_track = std::min(track_a, track_b);
  block.last_track = std::max(track_a, track_b);
  block.first_row = std::min(row_a, row_b);
  block.last_row = std::max(row_a, row_b);
  return block;
}
