#pragma once
// The demo's default music as the capture needs it: decoded from the
// demo's own source, with no audio device, and cut to the captured span so
// that sample 0 sounds at the first frame's time. Only the music that falls
// within the span is kept: however long the span, the silence after the
// music is never stored, only produced where it is written.

#include <cstdint>
#include <string>
#include <vector>

class demo_filesystem;

class soundtrack {
public:
  // Decodes `path` and keeps the samples from `from` seconds on for
  // `seconds`, or up to the end of the music when it is shorter.
  bool load(demo_filesystem& fs, const std::string& path, double from, double seconds);
  bool empty() const { return frames_ == 0; }
  std::int32_t rate() const { return rate_; }
  std::int32_t channels() const { return channels_; }
  // The whole span, silence included, in sample frames.
  std::int64_t frames() const { return frames_; }
  // The music within the span, interleaved 32-bit float samples: at most
  // frames() sample frames, the rest of the span being silence.
  const std::vector<float>& samples() const { return samples_; }
  std::int64_t music_frames() const;
  // A 16-bit PCM WAV of the whole span (beside a PNG sequence); `path` is
  // UTF-8. A stop signal ends it early, with false: a long span's silence
  // takes a while to write.
  bool write_wav(const std::string& path) const;

private:
  std::int32_t rate_ = 0;
  std::int32_t channels_ = 0;
  std::int64_t frames_ = 0;
  std::vector<float> samples_;
};
