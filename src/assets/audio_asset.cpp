#include "assets/audio_asset.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <sndfile.h>

#include "assets/music_decoder.h"
#include "assets/sndfile_memory_io.h"
#include "resources/demo_filesystem.h"

namespace {

// About 46 ms of frames, a power of two, within what SDL's 16-bit frame
// count can hold.
Uint16 buffer_frames(int rate) {
  const long wanted = static_cast<long>(rate) * 46 / 1000;
  long frames = 256;
  while (frames < wanted && frames < 32768) frames *= 2;
  return static_cast<Uint16>(frames);
}

}  // namespace

struct audio_state {
  SNDFILE* decoder = nullptr;  // owned; closed after the device
  SF_INFO info{};
  memory_io_source io;         // read position over encoded_bytes (archive mode)
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec device_spec{};
  std::vector<std::uint8_t> encoded_bytes;
  // Frames of the music handed to the device, counting from its beginning;
  // written by the device's thread, read by the main thread.
  std::atomic<std::int64_t> frames_handed{0};
  // When frames_handed last changed, on the monotonic clock in nanoseconds.
  std::atomic<std::int64_t> handed_at_ns{0};
  // frames_handed at the last seek or load: the clock never shows less.
  std::atomic<std::int64_t> frames_at_seek{0};
};

namespace {

std::int64_t monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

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
  st->frames_handed = 0;
  st->frames_at_seek = 0;
  st->handed_at_ns = monotonic_ns();
  if (!open_decoder(fs)) return false;
  if (!open_device()) {
    close_decoder();
    return false;
  }
  loaded = true;
  return true;
}

bool audio_asset::probe(demo_filesystem& fs, double& seconds, std::string& refusal) {
  unload();
  refusal.clear();
  if (!open_decoder(fs, &refusal)) return false;
  seconds = static_cast<double>(st->info.frames) / st->info.samplerate;
  std::vector<float> first(static_cast<std::size_t>(st->info.channels) * 1024);
  const bool decoded = st->info.frames == 0 || sf_readf_float(st->decoder, first.data(), 1024) > 0;
  close_decoder();
  return decoded;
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

bool audio_asset::seek(double seconds) {
  if (!loaded || st->decoder == nullptr) return false;
  const double clamped = seconds > 0.0 ? seconds : 0.0;
  const sf_count_t frame = static_cast<sf_count_t>(clamped * st->info.samplerate + 0.5);
  // The callback reads the decoder on the device's thread; the lock keeps it
  // out while the decoder moves.
  SDL_LockAudioDevice(st->device);
  // Past the end the decoder stays at its end and plays silence, while the
  // position still says where the demo is.
  const sf_count_t target = frame < st->info.frames ? frame : st->info.frames;
  const bool moved = sf_seek(st->decoder, target, SEEK_SET) >= 0;
  st->frames_handed = frame;
  st->frames_at_seek = frame;
  st->handed_at_ns = monotonic_ns();
  SDL_UnlockAudioDevice(st->device);
  return moved;
}

double audio_asset::position() const {
  if (st->info.samplerate < 1) return 0.0;
  return static_cast<double>(st->frames_handed.load()) / st->info.samplerate;
}

double audio_asset::clock_position() const {
  if (!loaded || st->info.samplerate < 1) return position();
  // Both values are written by the callback, which runs with the device
  // locked: under the lock they belong together.
  SDL_LockAudioDevice(st->device);
  const std::int64_t frames = st->frames_handed.load();
  const std::int64_t at_ns = st->handed_at_ns.load();
  const std::int64_t from_frames = st->frames_at_seek.load();
  SDL_UnlockAudioDevice(st->device);
  const double buffer = buffer_seconds();
  const double since = static_cast<double>(monotonic_ns() - at_ns) * 1e-9;
  const double ahead = since < buffer ? (since > 0.0 ? since : 0.0) : buffer;
  // The buffer just handed is played after the last callback; the clock runs
  // through it from its middle, so it stays within half a buffer of the
  // frames handed, either side.
  const double clock = static_cast<double>(frames) / st->info.samplerate + ahead - buffer / 2.0;
  const double from = static_cast<double>(from_frames) / st->info.samplerate;
  return clock > from ? clock : from;
}

bool audio_asset::on_real_device() const {
  if (!loaded || st->device == 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver != nullptr && std::strcmp(driver, "dummy") != 0;
}

double audio_asset::buffer_seconds() const {
  if (!loaded || st->device_spec.freq < 1) return 0.0;
  return static_cast<double>(st->device_spec.samples) / st->device_spec.freq;
}

bool audio_asset::open_decoder(demo_filesystem& fs, std::string* refusal) {
  st->decoder = open_music_decoder(fs, path, st->encoded_bytes, st->io, st->info, refusal);
  return st->decoder != nullptr;
}

// Opens the default output paused, asking for the decoder's own channels and
// rate as 32-bit floats; SDL converts to whatever the hardware needs.
bool audio_asset::open_device() {
  // SDL's own SIGINT and SIGTERM handlers would only queue a quit event that
  // nobody reads; the player handles those signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = st->info.samplerate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(st->info.channels);
  wanted.samples = buffer_frames(st->info.samplerate);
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
  auto* state = static_cast<audio_state*>(user_data);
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
    state->frames_handed += frames;
    state->handed_at_ns = monotonic_ns();
  }
  // SDL hands the buffer over as it was last left; past the end of the music
  // the device must play silence.
  std::memset(stream + filled, 0, size - filled);
}
