#include "assets/music_decoder.h"

#include "resources/demo_filesystem.h"
#include "resources/loose_file.h"
#include "resources/resource_reader.h"

namespace {

// Rates the device is asked for: up to what the fastest audio hardware
// takes. Far above it SDL's own buffer sizing runs out of its 16 bits.
constexpr int lowest_rate = 1;
constexpr int highest_rate = 768000;
// SDL 2 opens a device of 1 to 8 channels and refuses any other count, even
// with conversions allowed.
constexpr int fewest_channels = 1;
constexpr int most_channels = 8;

}  // namespace

std::string music_device_refusal(const SF_INFO& info) {
  if (info.channels < fewest_channels || info.channels > most_channels) {
    return std::to_string(info.channels) + " channels; the audio device plays " +
           std::to_string(fewest_channels) + " to " + std::to_string(most_channels);
  }
  if (info.samplerate < lowest_rate || info.samplerate > highest_rate) {
    return "a rate of " + std::to_string(info.samplerate) + " Hz; the audio device plays " +
           std::to_string(lowest_rate) + " to " + std::to_string(highest_rate) + " Hz";
  }
  return {};
}

SNDFILE* open_music_decoder(demo_filesystem& fs, const std::string& path,
                            std::vector<std::uint8_t>& encoded_bytes, memory_io_source& io,
                            SF_INFO& info, std::string* refusal) {
  info = SF_INFO{};
  SNDFILE* decoder = nullptr;
  if (fs.state() == state_archive) {
    encoded_bytes = read_resource(fs, path);
    io.bytes = &encoded_bytes;
    io.position = 0;
    decoder = sf_open_virtual(memory_io_callbacks(), SFM_READ, &info, &io);
    if (decoder != nullptr && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG) {
      sf_close(decoder);
      decoder = nullptr;
    }
  } else if (is_regular_loose_file(path)) {
    // A FIFO or a device would block the open or the reads for good.
    decoder = sf_open(path.c_str(), SFM_READ, &info);
  }
  if (decoder == nullptr) return nullptr;
  const std::string refused = music_device_refusal(info);
  if (!refused.empty()) {
    if (refusal != nullptr) *refusal = refused;
    sf_close(decoder);
    return nullptr;
  }
  return decoder;
}
