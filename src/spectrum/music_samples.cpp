/*
 * Decodes a whole music file through libsndfile into one channel of 16-bit samples held in memory,
 * and gives stretches of them back as floats. Loading drops what was held before, even when the
 * new file does not open.
 */
#include "spectrum/music_samples.h"

#include <algorithm>
#include <cmath>

#include <sndfile.h>

#include "assets/music_decoder.h"
#include "assets/sndfile_memory_io.h"

namespace {

constexpr sf_count_t chunk_frames = 65536;
constexpr float full_scale = 32767.0f;

std::int16_t to_16_bit(float sample) {
  // Decoded floats can exceed full scale: 1.2 would become 39320, which does not fit 16 bits,
  // while clamped it gives 32767.
  const float clamped = std::clamp(sample, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(clamped * full_scale));
}

}  // namespace

bool music_samples::load(demo_filesystem& fs, const std::string& path) {
  clear();
  std::vector<std::uint8_t> encoded_bytes;
  memory_io_source io;
  SF_INFO info{};
  SNDFILE* decoder = open_music_decoder(fs, path, encoded_bytes, io, info);
  if (decoder == nullptr) return false;
  const auto channels = static_cast<std::size_t>(info.channels);
  // The frame count only sizes the reservation; the loop below runs until a read delivers nothing.
  if (info.frames > 0) samples_.reserve(static_cast<std::size_t>(info.frames));
  std::vector<float> chunk(static_cast<std::size_t>(chunk_frames) * channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(decoder, chunk.data(), chunk_frames);
    if (got <= 0) break;
    for (sf_count_t frame = 0; frame < got; ++frame) {
      // Channels are interleaved: in stereo, frame 3 starts at index 6, and 0.5 with 0.1 mixes to
      // 0.3.
      const float* first = chunk.data() + static_cast<std::size_t>(frame) * channels;
      float sum = 0.0f;
      for (std::size_t channel = 0; channel < channels; ++channel) sum += first[channel];
      samples_.push_back(to_16_bit(sum / static_cast<float>(channels)));
    }
  }
  sf_close(decoder);
  rate_ = info.samplerate;
  return true;
}

void music_samples::clear() {
  rate_ = 0;
  samples_.clear();
  samples_.shrink_to_fit();
}

void music_samples::copy(std::int64_t first, std::size_t count, float* out) const {
  const std::int64_t total = size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t index = first + static_cast<std::int64_t>(i);
    out[i] = index >= 0 && index < total ? samples_[static_cast<std::size_t>(index)] / full_scale : 0.0f;
  }
}
