#pragma once
// The music: decoded while it plays, pulled by the audio device's callback.

#include <cstdint>
#include <memory>
#include "assets/binary_asset.h"

struct audio_state;

class audio_asset : public binary_asset {
public:
  audio_asset();
  audio_asset(const audio_asset& other);
  audio_asset& operator=(const audio_asset& other);
  virtual ~audio_asset();

  bool load(demo_filesystem& fs) override;  // decoder and paused device ready
  bool unload() override;
  // Opens the decoder alone (no device) and decodes the first frames, as an
  // author tool's check: false when the music would not load. `seconds` is
  // the music's length as the decoder reports it.
  bool probe(demo_filesystem& fs, double& seconds);
  bool start();
  bool stop();

private:
  bool open_decoder(demo_filesystem& fs);
  bool open_device();
  void close_decoder();

  // Runs on the audio device's thread: decodes the next frames straight into
  // the device's buffer and fills what is left with silence.
  static void audio_data_callback(void* user_data, std::uint8_t* stream, int len);

  std::unique_ptr<audio_state> st;
};
