#include "assets/audio_asset.h"

#include <cstring>
#include <vector>

#include <SDL.h>
#include <sndfile.h>

#include "assets/music_decoder.h"
#include "assets/sndfile_memory_io.h"
#include "resources/demo_filesystem.h"

struct audio_state {
  SNDFILE* decoder = nullptr;  // owned; closed after the device
  SF_INFO info{};
  memory_io_source io;         // read position over encoded_bytes (archive mode)
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec device_spec{};
  std::vector<std::uint8_t> encoded_bytes;
};

audio_asset::audio_asset() : st(new audio_state) {}

// A copy names the same music but holds neither decoder nor device: each has
// exactly one owner.
audio_asset::audio_asset(const audio_asset& other) : binary_asset(other), st(new audio_state) {
  loaded = false;
}

audio_asset& audio_asset::operator=(const audio_asset& other) {
  if (this != &other) {
    unload();
    st->encoded_bytes.clear();
    ref = other.ref;
    path = other.path;
  }
  return *this;
}

// Closing the device here keeps its thread from calling back into a state
// that is about to be freed.
audio_asset::~audio_asset() { unload(); }

bool audio_asset::load(demo_filesystem& fs) {
  unload();
  if (!open_decoder(fs)) return false;
  if (!open_device()) {
    close_decoder();
    return false;
  }
  loaded = true;
  return true;
}

bool audio_asset::unload() {
  // The device first: closing it stops and joins the thread that reads the
  // decoder.
  if (st->device != 0) {
    SDL_CloseAudioDevice(st->device);
    st->device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  close_decoder();
  loaded = false;
  return true;
}

bool audio_asset::start() {
  if (!loaded || st->device == 0) return false;
  SDL_PauseAudioDevice(st->device, 0);
  return SDL_GetAudioDeviceStatus(st->device) == SDL_AUDIO_PLAYING;
}

bool audio_asset::stop() {
  if (!loaded || st->device == 0) return false;
  SDL_PauseAudioDevice(st->device, 1);
  return SDL_GetAudioDeviceStatus(st->device) == SDL_AUDIO_PAUSED;
}

bool audio_asset::open_decoder(demo_filesystem& fs) {
  st->decoder = open_music_decoder(fs, path, st->encoded_bytes, st->io, st->info);
  return st->decoder != nullptr;
}

// Opens the default output paused, asking for the decoder's own channels and
// rate as 32-bit floats; SDL converts to whatever the hardware needs.
bool audio_asset::open_device() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = st->info.samplerate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(st->info.channels);
  wanted.samples = 0;  // SDL's default buffer size for the rate
  wanted.callback = audio_data_callback;
  wanted.userdata = st.get();
  st->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &st->device_spec, 0);
  if (st->device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void audio_asset::close_decoder() {
  if (st->decoder != nullptr) sf_close(st->decoder);
  st->decoder = nullptr;
}

void audio_asset::audio_data_callback(void* user_data, std::uint8_t* stream, int len) {
  const auto* state = static_cast<const audio_state*>(user_data);
  const std::size_t size = len > 0 ? static_cast<std::size_t>(len) : 0;
  std::size_t filled = 0;
  if (state != nullptr && state->decoder != nullptr) {
    // The device was opened with no allowed changes: its buffer holds floats
    // in the decoder's own channel count.
    const std::size_t frame_size = sizeof(float) * static_cast<std::size_t>(state->info.channels);
    const sf_count_t frames = static_cast<sf_count_t>(size / frame_size);
    const sf_count_t got =
        sf_readf_float(state->decoder, reinterpret_cast<float*>(stream), frames);
    if (got > 0) filled = static_cast<std::size_t>(got) * frame_size;
  }
  // SDL hands the buffer over as it was last left; past the end of the music
  // the device must play silence.
  std::memset(stream + filled, 0, size - filled);
}
