/*
 * Walks the loaded music in blocks through one reused buffer and folds each sample's absolute
 * value into the peak of the row it falls in.
 */
#include "watch/row_waveform.h"

#include <algorithm>
#include <cmath>

#include "spectrum/music_samples.h"

namespace {

// Rows beyond this are not measured: an endless time line would otherwise
// ask for a peak per row of hours of silence.
constexpr std::uint32_t most_rows = 1u << 20;
constexpr std::size_t chunk = 4096;

}  // namespace

bool row_waveform::build(demo_filesystem& fs, const std::string& music_path, double rows_per_second,
                         std::uint32_t rows) {
  // Cleared before the checks below, so a failed build leaves no peaks of earlier music.
  peaks.clear();
  music_samples samples;
  if (rows_per_second <= 0.0 || !samples.load(fs, music_path) || samples.rate() <= 0) return false;
  // Samples per row, possibly fractional: 44100 samples a second at 10 rows a second give 4410, so
  // sample 4409 falls in row 0 and sample 4410 in row 1.
  const double per_row = samples.rate() / rows_per_second;
  const std::uint32_t last_row = std::min<std::uint32_t>(
      std::min(rows, most_rows), static_cast<std::uint32_t>(std::ceil(static_cast<double>(samples.size()) / per_row)));
  // One entry more than last_row, so that last_row is itself a valid index.
  peaks.assign(last_row + 1, 0.0f);
  std::vector<float> block(chunk);
  for (std::int64_t first = 0; first < samples.size(); first += static_cast<std::int64_t>(chunk)) {
    samples.copy(first, chunk, block.data());
    for (std::size_t i = 0; i < chunk && first + static_cast<std::int64_t>(i) < samples.size(); ++i) {
      const std::size_t row = static_cast<std::size_t>(static_cast<double>(first + static_cast<std::int64_t>(i)) / per_row);
      if (row >= peaks.size()) break;
      peaks[row] = std::max(peaks[row], std::fabs(block[i]));
    }
  }
  return true;
}
