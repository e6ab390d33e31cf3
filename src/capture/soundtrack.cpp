#include "capture/soundtrack.h"

#include <cmath>
#include <cstddef>

#include <sndfile.h>

#include "assets/music_decoder.h"
#include "assets/sndfile_memory_io.h"

namespace {

constexpr sf_count_t chunk_frames = 65536;

}  // namespace

bool soundtrack::load(demo_filesystem& fs, const std::string& path, double from, double seconds) {
  std::vector<std::uint8_t> encoded_bytes;
  memory_io_source io;
  SF_INFO info{};
  SNDFILE* decoder = open_music_decoder(fs, path, encoded_bytes, io, info);
  if (decoder == nullptr) return false;
  rate_ = info.samplerate;
  channels_ = info.channels;
  const auto channels = static_cast<std::size_t>(channels_);
  const auto first = static_cast<std::size_t>(std::llround(from * rate_));
  const auto count = static_cast<std::size_t>(std::llround(seconds * rate_));

  std::vector<float> decoded;
  std::vector<float> chunk(static_cast<std::size_t>(chunk_frames) * channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(decoder, chunk.data(), chunk_frames);
    if (got <= 0) break;
    decoded.insert(decoded.end(), chunk.begin(),
                   chunk.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(got) * channels));
    // Music past the captured span is not needed.
    if (decoded.size() / channels >= first + count) break;
  }
  sf_close(decoder);

  samples_.assign(count * channels, 0.0f);
  const std::size_t decoded_frames = decoded.size() / channels;
  for (std::size_t i = 0; i < count && first + i < decoded_frames; ++i) {
    for (std::size_t c = 0; c < channels; ++c) {
      samples_[i * channels + c] = decoded[(first + i) * channels + c];
    }
  }
  return true;
}

std::int64_t soundtrack::frames() const {
  return channels_ > 0 ? static_cast<std::int64_t>(samples_.size()) / channels_ : 0;
}

bool soundtrack::write_wav(const std::string& path) const {
  SF_INFO info{};
  info.samplerate = rate_;
  info.channels = channels_;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const sf_count_t written = sf_writef_float(file, samples_.data(), frames());
  return sf_close(file) == 0 && written == frames();
}
