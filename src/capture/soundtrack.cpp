/*
 * Cuts a span out of decoded music and writes it as a WAV. load() sets the rate, channel count and
 * span length and keeps the samples that fall inside the span; write_wav() writes those, then
 * fills up to the span's length from one reused block of zeros. load() has to succeed first, since
 * the WAV's format comes from it. Positions and lengths count sample frames, each holding one
 * sample per channel.
 */
#include "capture/soundtrack.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <sndfile.h>

#include "assets/music_decoder.h"
#include "assets/sndfile_memory_io.h"
#include "capture/utf8_files.h"
#include "core/stop_signals.h"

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
  const std::int64_t first = std::llround(from * rate_);
  frames_ = std::llround(seconds * rate_);

  // Music before the span is read and dropped: a decoder's seek is not
  // sample-exact for every format.
  samples_.clear();
  // Music that ends before the span starts would make the difference negative, and the cast to
  // size_t would turn that into a huge reservation.
  if (info.frames > first) {
    samples_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(info.frames - first, frames_)) * channels);
  }
  std::vector<float> chunk(static_cast<std::size_t>(chunk_frames) * channels);
  std::int64_t position = 0;
  while (position < first + frames_) {
    const sf_count_t got = sf_readf_float(decoder, chunk.data(), chunk_frames);
    if (got <= 0) break;
    // Clips the span to this chunk. With first at 100000, a full chunk at position 0 gives 65536
    // for both ends and adds nothing; the next, at 65536, is kept from its frame 34464 on.
    const std::int64_t begin = std::clamp<std::int64_t>(first - position, 0, got);
    const std::int64_t end = std::clamp<std::int64_t>(first + frames_ - position, 0, got);
    samples_.insert(samples_.end(), chunk.begin() + static_cast<std::ptrdiff_t>(begin) * static_cast<std::ptrdiff_t>(channels),
                    chunk.begin() + static_cast<std::ptrdiff_t>(end) * static_cast<std::ptrdiff_t>(channels));
    position += got;
  }
  sf_close(decoder);
  return true;
}

std::int64_t soundtrack::music_frames() const {
  return channels_ > 0 ? static_cast<std::int64_t>(samples_.size()) / channels_ : 0;
}

bool soundtrack::write_wav(const std::string& path) const {
  SF_INFO info{};
  info.samplerate = rate_;
  info.channels = channels_;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = open_sound_file(path, SFM_WRITE, info);
  if (file == nullptr) return false;
  sf_count_t written = sf_writef_float(file, samples_.data(), music_frames());
  const std::vector<float> silence(static_cast<std::size_t>(chunk_frames) * static_cast<std::size_t>(channels_));
  bool ok = written == music_frames();
  while (ok && written < frames_ && !stop_signal_received()) {
    const sf_count_t count = std::min<sf_count_t>(frames_ - written, chunk_frames);
    const sf_count_t got = sf_writef_float(file, silence.data(), count);
    written += got;
    ok = got == count;
  }
  // The close stands first in the test so that the file is closed even when the writing fell
  // short.
  return sf_close(file) == 0 && written == frames_;
}
