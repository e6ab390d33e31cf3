#pragma once
// The demo's default music as the capture needs it: decoded in full from
// the demo's own source, with no audio device, and cut to the captured
// span so that sample 0 sounds at the first frame's time.

#include <cstdint>
#include <string>
#include <vector>

class demo_filesystem;

class soundtrack {
public:
  // Decodes `path` and keeps the samples from `from` seconds on for
  // `seconds`, padded with silence where the music is shorter.
  bool load(demo_filesystem& fs, const std::string& path, double from, double seconds);
  bool empty() const { return samples_.empty(); }
  std::int32_t rate() const { return rate_; }
  std::int32_t channels() const { return channels_; }
  std::int64_t frames() const;
  // Interleaved 32-bit float samples.
  const std::vector<float>& samples() const { return samples_; }
  // A 16-bit PCM WAV of the samples (beside a PNG sequence).
  bool write_wav(const std::string& path) const;

private:
  std::int32_t rate_ = 0;
  std::int32_t channels_ = 0;
  std::vector<float> samples_;
};
