#pragma once
// Reading a capture back as a viewer would: every video frame decoded and
// converted to RGB, the audio decoded to float samples, and the streams'
// parameters.

#include <cstdint>
#include <string>
#include <vector>

namespace capture_test {

struct rgb_pixel {
  int r = 0, g = 0, b = 0;
};

struct decoded_media {
  bool ok = false;
  std::string video_codec;
  std::string audio_codec;
  std::string pixel_format;
  int width = 0;
  int height = 0;
  double frame_rate = 0.0;       // the stream's average frame rate
  bool bt709 = false;            // primaries, transfer and matrix all BT.709
  bool studio_range = false;
  std::vector<std::vector<std::uint8_t>> frames;  // RGB24, top row first
  std::vector<double> frame_times;                // seconds
  int sample_rate = 0;
  int channels = 0;
  std::vector<float> audio;      // first channel
  double audio_start = 0.0;      // seconds, time of audio[0]

  rgb_pixel pixel(std::size_t frame, int x, int y) const;
  double video_seconds() const;
  double audio_seconds() const;
  // Where the audio ends, in seconds after the first frame. A container
  // that keeps the encoder's priming samples starts the audio early.
  double audio_end() const;
  // Seconds after the first frame of a moment `seconds` into the audio.
  double on_video_clock(double seconds) const;
  // A hash of each frame's pixels.
  std::vector<std::uint64_t> frame_hashes() const;
};

decoded_media decode_media(const std::string& path);

// Times (seconds from audio[0]) where |sample| first rises above
// `threshold`, at least `gap` seconds apart.
std::vector<double> onsets(const std::vector<float>& samples, int rate, float threshold, double gap);

}  // namespace capture_test
