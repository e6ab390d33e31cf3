#include <gtest/gtest.h>

#include <SDL.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/audio_asset.h"
#include "assets_test_support.h"
#include "resources/demo_filesystem.h"

namespace fs = std::filesystem;
using namespace assets_test;

namespace {

const fs::path testdata = KESTRUNE_TESTDATA_DIR;

// What libsndfile decodes from a file, as interleaved floats.
struct decoded_music {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;
};

std::optional<decoded_music> decode_file(const fs::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
  if (f == nullptr) return std::nullopt;
  decoded_music music;
  music.channels = info.channels;
  music.rate = info.samplerate;
  std::vector<float> chunk(4096 * static_cast<std::size_t>(info.channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(f, chunk.data(), 4096);
    if (got <= 0) break;
    music.samples.insert(music.samples.end(), chunk.begin(),
                         chunk.begin() + got * info.channels);
  }
  sf_close(f);
  return music;
}

bool is_mp3(const fs::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
  if (f == nullptr) return false;
  sf_close(f);
  return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
}

std::vector<float> read_floats(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = read_file(file);
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

std::optional<std::size_t> first_non_zero(const std::vector<float>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0.0f) return i;
  return std::nullopt;
}

// The offset in the capture at which the music begins: the device plays
// silence while it is paused, so the music's first sound is matched with the
// capture's first sound.
std::optional<std::size_t> music_offset(const std::vector<float>& capture,
                                        const std::vector<float>& music) {
  const auto music_start = first_non_zero(music);
  if (!music_start) return std::size_t{0};  // silent music: any offset fits
  const auto capture_start = first_non_zero(capture);
  if (!capture_start || *capture_start < *music_start) return std::nullopt;
  return *capture_start - *music_start;
}

// Every test here plays through SDL's disk driver into a file in its own
// scratch directory, a little faster than real time.
class audio_asset_test : public ::testing::Test {
protected:
  void SetUp() override {
    capture = dir.path() / "capture.raw";
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", capture.string().c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "1", 1);
  }

  // Starts `music`, waits until the capture holds the whole of `expected`
  // and a quarter second after it, unloads, and checks that the capture is
  // silence, then exactly the decoded music, then silence.
  void expect_plays(audio_asset& music, const decoded_music& expected) {
    ASSERT_TRUE(music.start());
    const std::size_t tail = static_cast<std::size_t>(expected.rate / 4) * expected.channels;
    const std::size_t needed = expected.samples.size() + tail;
    // Far more than the music and a long silence before it: the music is
    // not coming.
    const std::size_t too_much = 4 * needed + (std::size_t{16} << 20);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::error_code ec;
      const std::size_t captured = static_cast<std::size_t>(fs::file_size(capture, ec)) / 4;
      if (!ec && captured >= needed) {
        const std::vector<float> so_far = read_floats(capture);
        const auto offset = music_offset(so_far, expected.samples);
        if (offset && so_far.size() >= *offset + needed) break;
        ASSERT_LT(so_far.size(), too_much) << "the music never showed in the capture";
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "capture stalled";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(music.unload());

    const std::vector<float> captured = read_floats(capture);
    const auto offset = music_offset(captured, expected.samples);
    ASSERT_TRUE(offset);
    EXPECT_EQ(*offset % expected.channels, 0u) << "capture not aligned on a frame";
    const std::vector<float>& want = expected.samples;
    ASSERT_GE(captured.size(), *offset + want.size() + tail);
    std::size_t mismatches = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
      if (captured[*offset + k] != want[k] && mismatches++ < 5)
        ADD_FAILURE() << "sample " << k << ": played " << captured[*offset + k] << ", decoded "
                      << want[k];
    }
    EXPECT_EQ(mismatches, 0u);
    for (std::size_t k = 0; k < tail; ++k) {
      if (captured[*offset + want.size() + k] != 0.0f) {
        ADD_FAILURE() << "sound " << k << " samples after the end of the music";
        break;
      }
    }
  }

  scratch_dir dir;
  fs::path capture;
};

void make_tones() {
  ASSERT_TRUE(run("sox -n -r 44100 -c 2 tone.wav synth 0.5 sine 440 vol 0.5"));
  ASSERT_TRUE(run("sox -n -r 48000 -c 1 tone.flac synth 0.5 sine 660 vol 0.5"));
  ASSERT_TRUE(run("lame --quiet -b 128 tone.wav tone.mp3"));
}

// ---------------------------------------------------------------------------

TEST_F(audio_asset_test, plays_loose_wav_flac_and_mp3_exactly_as_decoded_then_silence) {
  make_tones();
  demo_filesystem loose;
  for (const char* file : {"tone.wav", "tone.flac", "tone.mp3"}) {
    SCOPED_TRACE(file);
    const auto expected = decode_file(file);
    ASSERT_TRUE(expected);
    audio_asset music;
    music.path = file;
    ASSERT_TRUE(music.load(loose));
    EXPECT_TRUE(music.loaded);
    expect_plays(music, *expected);
    fs::remove(capture);
  }
}

TEST_F(audio_asset_test, plays_mp3_from_the_archive) {
  make_tones();
  ASSERT_TRUE(write_demo_archive({entry_from_file("music/tone.mp3", "tone.mp3")}));
  demo_filesystem archive;
  archive.open();
  ASSERT_EQ(archive.state(), state_archive);
  const auto expected = decode_file("tone.mp3");
  ASSERT_TRUE(expected);
  audio_asset music;
  music.path = "music/tone.mp3";
  ASSERT_TRUE(music.load(archive));
  expect_plays(music, *expected);
  archive.close();
}

// A download cut short: the decoder gives what the file holds, and the
// device plays that and then silence.
TEST_F(audio_asset_test, a_truncated_mp3_plays_what_it_holds_then_silence) {
  make_tones();
  std::vector<std::uint8_t> bytes = read_file("tone.mp3");
  ASSERT_GT(bytes.size(), 1000u);
  bytes.resize(bytes.size() / 2 + 7);  // mid-frame
  write_file("cut.mp3", bytes);
  const auto expected = decode_file("cut.mp3");
  const auto whole = decode_file("tone.mp3");
  ASSERT_TRUE(expected && whole);
  ASSERT_GT(expected->samples.size(), whole->samples.size() / 4);
  ASSERT_LT(expected->samples.size(), whole->samples.size());
  demo_filesystem loose;
  audio_asset music;
  music.path = "cut.mp3";
  ASSERT_TRUE(music.load(loose));
  expect_plays(music, *expected);
}

TEST_F(audio_asset_test, load_fails_silently_for_what_cannot_be_played) {
  make_tones();
  write_file("noise.mp3", {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'});
  ASSERT_TRUE(write_demo_archive({entry_from_file("tone.wav", "tone.wav"),
                                  entry_from_file("tone.flac", "tone.flac"),
                                  entry_from_file("noise.mp3", "noise.mp3"),
                                  archive_source{"empty.mp3", {}}}));
  demo_filesystem loose;
  demo_filesystem archive;
  archive.open();
  ASSERT_EQ(archive.state(), state_archive);
  const struct {
    demo_filesystem* fs;
    const char* path;
  } cases[] = {
      {&loose, "missing.mp3"},
      {&loose, "noise.mp3"},
      {&archive, "tone.wav"},   // only MP3 is read from the archive
      {&archive, "tone.flac"},
      {&archive, "tone.mp3"},   // on disk, but not in the archive
      {&archive, "noise.mp3"},
      {&archive, "empty.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fs == &archive ? "archive: " : "loose: ") + c.path);
    audio_asset music;
    music.path = c.path;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(music.load(*c.fs));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(music.loaded);
    EXPECT_FALSE(music.start());
    EXPECT_TRUE(music.unload());
  }
  archive.close();
}

// A FIFO named as the music would block the open until some writer came.
TEST_F(audio_asset_test, refuses_a_fifo_named_as_loose_music) {
  fifo_trap fifo("pipe.wav");
  ASSERT_TRUE(fifo.ok());
  demo_filesystem loose;
  audio_asset music;
  music.path = "pipe.wav";
  EXPECT_FALSE(music.load(loose));
  fifo.done();
  EXPECT_FALSE(fifo.blocked_open()) << "the load waited for a writer";
  EXPECT_FALSE(music.loaded);
}

// Near 712 kHz SDL's own buffer length wraps to zero in its 16 bits: the
// device would call back for nothing and play silence. Such rates play;
// rates past what any device takes are refused like unplayable music.
TEST_F(audio_asset_test, plays_rates_near_the_16_bit_buffer_wrap_and_refuses_higher_ones) {
  ASSERT_TRUE(run("sox -n -r 720000 -c 1 fast.wav synth 0.1 sine 440 vol 0.5"));
  ASSERT_TRUE(run("sox -n -r 1000000 -c 1 faster.wav synth 0.1 sine 440 vol 0.5"));
  demo_filesystem loose;
  {
    const auto expected = decode_file("fast.wav");
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->rate, 720000);
    audio_asset music;
    music.path = "fast.wav";
    ASSERT_TRUE(music.load(loose));
    expect_plays(music, *expected);
  }
  audio_asset music;
  music.path = "faster.wav";
  EXPECT_FALSE(music.load(loose));
  EXPECT_FALSE(music.start());
}

// Whether this process holds `file` open, where the system shows that
// (/proc/self/fd); false elsewhere.
bool file_is_open(const fs::path& file) {
  std::error_code ec;
  const fs::path wanted = fs::canonical(file, ec);
  for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code link_ec;
    if (fs::read_symlink(fd.path(), link_ec) == wanted) return true;
  }
  return false;
}

// With no usable output the decoder is released again (the music file is
// closed, and the sanitizer build reports leaks) and nothing plays.
TEST_F(audio_asset_test, load_fails_when_no_device_can_be_opened) {
  make_tones();
  ASSERT_TRUE(write_demo_archive({entry_from_file("tone.mp3", "tone.mp3")}));
  demo_filesystem archive;
  archive.open();
  demo_filesystem loose;
  const std::string unwritable = (dir.path() / "no" / "such" / "dir" / "out.raw").string();
  const struct {
    const char* driver;
    std::string file;
  } devices[] = {{"no_such_driver", capture.string()}, {"disk", unwritable}};
  for (const auto& d : devices) {
    for (demo_filesystem* fs : {&loose, &archive}) {
      SCOPED_TRACE(std::string(d.driver) + " " + d.file);
      SDL_setenv("SDL_AUDIODRIVER", d.driver, 1);
      SDL_setenv("SDL_DISKAUDIOFILE", d.file.c_str(), 1);
      audio_asset music;
      music.path = "tone.mp3";
      EXPECT_FALSE(music.load(*fs));
      EXPECT_FALSE(music.loaded);
      EXPECT_FALSE(music.start());
      // From the archive the music is read from memory: no file to close.
      if (fs == &loose) {
        EXPECT_FALSE(file_is_open("tone.mp3"));
      }
    }
  }
  archive.close();
}

TEST_F(audio_asset_test, start_stop_and_unload_follow_the_loaded_state) {
  make_tones();
  demo_filesystem loose;
  audio_asset music;
  music.ref = "theme";
  music.path = "tone.wav";
  EXPECT_FALSE(music.start());
  EXPECT_FALSE(music.stop());
  EXPECT_TRUE(music.unload());

  ASSERT_TRUE(music.load(loose));
  if (fs::exists("/proc/self/fd")) {
    EXPECT_TRUE(file_is_open("tone.wav"));
  }
  EXPECT_TRUE(music.start());
  EXPECT_TRUE(music.stop());
  EXPECT_TRUE(music.start());
  ASSERT_TRUE(music.load(loose));  // reloading releases the first device and decoder
  EXPECT_TRUE(music.start());
  EXPECT_TRUE(music.unload());
  EXPECT_FALSE(music.loaded);
  EXPECT_FALSE(file_is_open("tone.wav"));
  EXPECT_TRUE(music.unload());
  EXPECT_FALSE(music.start());
  EXPECT_FALSE(music.stop());
}

// The clock that drives watch mode's demo time: it never runs backwards,
// never shows less than the last seek, keeps within half a buffer of the
// frames handed to the device either side, and keeps the music's pace.
TEST_F(audio_asset_test, the_clock_keeps_within_half_a_buffer_of_the_frames_handed) {
  ASSERT_TRUE(run("sox -n -r 44100 -c 1 long.wav synth 4 sine 440 vol 0.5"));
  ::unsetenv("SDL_DISKAUDIODELAY");  // the disk driver at the music's own pace
  demo_filesystem loose;
  audio_asset music;
  music.path = "long.wav";
  ASSERT_TRUE(music.load(loose));
  const double buffer = music.buffer_seconds();
  ASSERT_GT(buffer, 0.0);
  ASSERT_TRUE(music.seek(1.0));
  EXPECT_EQ(music.clock_position(), 1.0) << "not before the seek";
  ASSERT_TRUE(music.start());
  const auto began = std::chrono::steady_clock::now();
  const double first = music.clock_position();
  double last = first;
  int samples = 0;
  while (std::chrono::steady_clock::now() - began < std::chrono::milliseconds(600)) {
    const double handed_before = music.position();
    const double clock = music.clock_position();
    const double handed_after = music.position();
    ASSERT_GE(clock, last) << "the clock ran backwards";
    ASSERT_GE(clock, 1.0);
    last = clock;
    if (handed_before == handed_after) {
      ASSERT_LE(std::fabs(clock - handed_before), buffer / 2.0 + 1e-9) << "at sample " << samples;
      ++samples;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_GT(samples, 100);
  EXPECT_NEAR(last - first, elapsed, buffer) << "the clock keeps the music's pace";
  EXPECT_TRUE(music.unload());
}

TEST_F(audio_asset_test, copies_carry_ref_and_path_only) {
  make_tones();
  ASSERT_TRUE(write_demo_archive({entry_from_file("tone.mp3", "tone.mp3")}));
  demo_filesystem archive;
  archive.open();
  audio_asset music;
  music.ref = "theme";
  music.path = "tone.mp3";
  ASSERT_TRUE(music.load(archive));
  ASSERT_TRUE(music.start());

  audio_asset copy(music);
  EXPECT_EQ(copy.ref, "theme");
  EXPECT_EQ(copy.path, "tone.mp3");
  EXPECT_FALSE(copy.loaded);
  EXPECT_FALSE(copy.start());

  audio_asset target;
  target.path = "tone.mp3";
  ASSERT_TRUE(target.load(archive));
  ASSERT_TRUE(target.start());
  target = copy;  // the playing target is released first
  EXPECT_FALSE(target.loaded);
  EXPECT_FALSE(target.start());
  EXPECT_EQ(target.ref, "theme");

  // The copy still loads on its own; the original is destroyed while
  // playing, and its destructor closes the device before the state goes.
  ASSERT_TRUE(copy.load(archive));
  EXPECT_TRUE(copy.start());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  archive.close();
}

// ---------------------------------------------------------------------------
// Every real-world file plays exactly as libsndfile decodes it, or is refused
// cleanly; from the archive only MP3 is accepted.

std::vector<fs::path> audio_files() {
  return files_in(testdata / "audio", {".wav", ".flac", ".mp3"});
}

class audio_testdata_file : public audio_asset_test,
                            public ::testing::WithParamInterface<fs::path> {};

TEST_P(audio_testdata_file, plays_as_decoded_or_fails_cleanly_from_disk) {
  const fs::path file = GetParam();
  const auto expected = decode_file(file);
  demo_filesystem loose;
  audio_asset music;
  music.path = file.string();
  ASSERT_EQ(music.load(loose), expected.has_value());
  if (expected) expect_plays(music, *expected);
  EXPECT_FALSE(music.loaded);
}

TEST_P(audio_testdata_file, from_the_archive_plays_only_mp3) {
  const fs::path file = GetParam();
  ASSERT_TRUE(write_demo_archive({entry_from_file("music", file)}));
  demo_filesystem archive;
  archive.open();
  ASSERT_EQ(archive.state(), state_archive);
  audio_asset music;
  music.path = "music";
  const bool mp3 = is_mp3(file);
  ASSERT_EQ(music.load(archive), mp3);
  if (mp3) expect_plays(music, *decode_file(file));
  archive.close();
}

INSTANTIATE_TEST_SUITE_P(testdata, audio_testdata_file, ::testing::ValuesIn(audio_files()),
                         [](const auto& info) { return test_name_for(info.param); });

}  // namespace
