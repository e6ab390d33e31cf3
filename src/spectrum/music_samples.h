#pragma once
// The demo's music decoded once, whole, to memory for analysis: mixed to
// one channel and kept as 16-bit samples (2 bytes a sample: about 5.3 MB a
// minute at 44.1 kHz), which is finer than the analysis' -100 dB floor.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class demo_filesystem;

class music_samples {
public:
  // Decodes `path` through the player's music decoder (the archive's copy or
  // the loose file). False, with no samples, when it does not open.
  bool load(demo_filesystem& fs, const std::string& path);
  void clear();
  std::int32_t rate() const { return rate_; }
  std::int64_t size() const { return static_cast<std::int64_t>(samples_.size()); }
  // `count` samples from sample `first` on as floats in [-1, 1]; silence
  // where they fall before or after the music.
  void copy(std::int64_t first, std::size_t count, float* out) const;

private:
  std::int32_t rate_ = 0;
  std::vector<std::int16_t> samples_;
};
