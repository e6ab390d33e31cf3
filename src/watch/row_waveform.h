#pragma once
// The music's waveform along the rows of the sync tracks: the loudest
// sample of each row, decoded once per load of the demo by the same
// decoder the spectrum uses, so that beats can be placed by eye. Only the
// peaks are kept, not the samples.

#include <cstdint>
#include <string>
#include <vector>

class demo_filesystem;

class row_waveform {
public:
  // The peaks of `music_path` for `rows` rows at `rows_per_second`; music
  // that does not decode gives silence. False when nothing was decoded.
  bool build(demo_filesystem& fs, const std::string& music_path, double rows_per_second, std::uint32_t rows);
  void clear() { peaks.clear(); }
  // From 0 to 1, one per row from row 0; empty before build().
  const std::vector<float>& row_peaks() const { return peaks; }

private:
  std::vector<float> peaks;
};
