#pragma once
// The music: decoded while it plays, pulled by the audio device's callback.

#include <cstdint>
#include <memory>
#include <string>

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
  // the music's length as the decoder reports it; `refusal` says why the
  // device would refuse music that decodes (empty otherwise).
  bool probe(demo_filesystem& fs, double& seconds, std::string& refusal);
  bool start();
  bool stop();

  // Moves the decoder to `seconds` from the beginning of the music (frames
  // from its rate); playing or paused, the device goes on from there.
  bool seek(double seconds);
  // Where the music stands: the frames handed to the device since the last
  // seek, counted in the device's callback, as seconds from the beginning.
  // Past the end of the music the silence handed on keeps counting.
  double position() const;
  // The position as a clock: half a buffer before where the music stood at
  // the device's last callback, advanced by the monotonic time since, but
  // never beyond the next buffer the device will ask for, and never before
  // the last seek. Smooth between callbacks, re-anchored at each, and never
  // more than half a buffer from the frames handed.
  double clock_position() const;
  // The device's buffer in seconds: how far what is handed may run ahead of
  // what is heard. 0 when not loaded.
  double buffer_seconds() const;
  // Loaded on a device that really consumes the music at its rate (not
  // SDL's dummy driver), so that its position can drive a clock.
  bool on_real_device() const;

private:
  bool open_decoder(demo_filesystem& fs, std::string* refusal = nullptr);
  bool open_device();
  void close_decoder();

  // Runs on the audio device's thread: decodes the next frames straight into
  // the device's buffer and fills what is left with silence.
  static void audio_data_callback(void* user_data, std::uint8_t* stream, int len);

  std::unique_ptr<audio_state> st;
};
