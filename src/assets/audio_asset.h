#pragma once
// The music: decoded while it plays, pulled by the audio device's callback.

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
  bool start();
  bool stop();

private:
  std::unique_ptr<audio_state> st;
};
