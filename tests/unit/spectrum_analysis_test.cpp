// The music's spectrum and waveform rows from a file of known tones: 440 Hz
// for a second, then 2 kHz for a second, at 44.1 kHz, quiet enough (-34 dBFS,
// -47.5 dB after the window) that the peak is not cut at -30 dB.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/reader.h>

#include "resources/demo_filesystem.h"
#include "spectrum/music_samples.h"
#include "spectrum/music_spectrum.h"
#include "spectrum/spectrum_analyzer.h"
#include "unit/assets_test_support.h"

using namespace assets_test;

namespace {

constexpr double rate = 44100.0;
// The window's length in seconds: the music has left the window this long
// after it ends.
constexpr double window_seconds = spectrum_window_size / rate;

int tone_bin(double hertz) { return static_cast<int>(std::lround(hertz * spectrum_window_size / rate)); }

void make_tones() {
  ASSERT_TRUE(run("sox -n -r 44100 -c 1 low.wav synth 1 sine 440 vol 0.02"));
  ASSERT_TRUE(run("sox -n -r 44100 -c 1 high.wav synth 1 sine 2000 vol 0.02"));
  ASSERT_TRUE(run("sox low.wav high.wav tones.wav"));
}

struct rows {
  std::vector<float> values = std::vector<float>(spectrum_rows * spectrum_width);
  const float* spectrum() const { return values.data(); }
  const float* waveform() const { return values.data() + spectrum_width; }
  int peak_bin() const { return static_cast<int>(std::max_element(spectrum(), spectrum() + spectrum_width) - spectrum()); }
  bool silent() const {
    return std::all_of(spectrum(), spectrum() + spectrum_width, [](float v) { return v == 0.0f; }) &&
           std::all_of(waveform(), waveform() + spectrum_width, [](float v) { return v == 0.5f; });
  }
};

rows analyze(const music_samples& music, double seconds, float smoothing = 0.0f) {
  spectrum_analyzer analyzer;
  rows result;
  analyzer.analyze(music, seconds, smoothing, result.values.data());
  return result;
}

class spectrum_analysis_test : public ::testing::Test {
protected:
  void SetUp() override {
    make_tones();
    demo_filesystem loose;
    ASSERT_TRUE(music.load(loose, "tones.wav"));
    ASSERT_EQ(music.rate(), 44100);
    ASSERT_EQ(music.size(), 88200);
  }

  scratch_dir dir;
  music_samples music;
};

}  // namespace

TEST_F(spectrum_analysis_test, the_peak_bin_is_the_tone_playing_at_the_time) {
  const struct {
    double seconds;
    double hertz;
  } cases[] = {{0.1, 440.0}, {0.5, 440.0}, {0.99, 440.0}, {1.1, 2000.0}, {1.5, 2000.0}, {2.0, 2000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const rows r = analyze(music, c.seconds);
    EXPECT_EQ(r.peak_bin(), tone_bin(c.hertz));
    // -47.5 dB maps to 0.75 (a little less off the bin's centre); bins far
    // from the tone stay near the floor.
    EXPECT_NEAR(r.spectrum()[tone_bin(c.hertz)], 0.75f, 0.03f);
    EXPECT_LT(r.spectrum()[tone_bin(c.hertz) + 30], 0.1f);
    EXPECT_LT(r.spectrum()[400], 0.1f);
    // The waveform: the last samples of the window, a sine of amplitude 0.02
    // around the middle.
    const auto [low, high] = std::minmax_element(r.waveform(), r.waveform() + spectrum_width);
    EXPECT_NEAR(*low, 0.49f, 0.001f);
    EXPECT_NEAR(*high, 0.51f, 0.001f);
  }
}

TEST_F(spectrum_analysis_test, before_and_after_the_music_is_silence) {
  // Smoothing looks back over its windows: it falls silent once the last
  // of them has left the music.
  const double smoothed_seconds = window_seconds + smoothing_windows * smoothing_step;
  for (double seconds : {-5.0, -0.01, 0.0, 2.0 + smoothed_seconds, 600.0}) {
    SCOPED_TRACE(seconds);
    EXPECT_TRUE(analyze(music, seconds).silent());
    EXPECT_TRUE(analyze(music, seconds, 0.8f).silent());
  }
  EXPECT_TRUE(analyze(music, 2.0 + window_seconds).silent());
  EXPECT_FALSE(analyze(music, 2.0 + window_seconds, 0.8f).silent());
  // Music that is absent or did not decode is silence too.
  EXPECT_TRUE(analyze(music_samples(), 0.5).silent());
  // A window that reaches into the music is not.
  EXPECT_FALSE(analyze(music, 0.01).silent());
  EXPECT_FALSE(analyze(music, 2.0 + window_seconds - 0.01).silent());
}

TEST_F(spectrum_analysis_test, the_rows_are_a_function_of_the_time_alone) {
  const double times[] = {1.02, 0.3, 1.5, 1.02, 0.0, 1.02};
  for (float smoothing : {0.0f, 0.8f}) {
    SCOPED_TRACE(smoothing);
    const rows fresh = analyze(music, 1.02, smoothing);
    spectrum_analyzer analyzer;
    rows r;
    for (double seconds : times) {
      analyzer.analyze(music, seconds, smoothing, r.values.data());
      if (seconds == 1.02) {
        EXPECT_EQ(r.values, fresh.values);
      }
    }
  }
}

TEST_F(spectrum_analysis_test, smoothing_keeps_a_tone_that_has_just_ended) {
  // Just past the change, once 440 Hz has left the window.
  const double seconds = 1.0 + window_seconds + 0.02;
  const rows sharp = analyze(music, seconds);
  const rows smooth = analyze(music, seconds, 0.8f);
  EXPECT_LT(sharp.spectrum()[tone_bin(440.0)], 0.1f);
  EXPECT_GT(smooth.spectrum()[tone_bin(440.0)], 0.5f);
  EXPECT_EQ(smooth.peak_bin(), tone_bin(2000.0));
  // The waveform is the moment's own.
  EXPECT_EQ(std::vector<float>(sharp.waveform(), sharp.waveform() + spectrum_width),
            std::vector<float>(smooth.waveform(), smooth.waveform() + spectrum_width));
  // Long after the change nothing of it is left.
  EXPECT_EQ(analyze(music, 1.8, 0.8f).spectrum()[tone_bin(440.0)], analyze(music, 1.8).spectrum()[tone_bin(440.0)]);
}

TEST_F(spectrum_analysis_test, channels_are_mixed_to_one) {
  // Left and right carry the two tones; then the same tone in opposite
  // phase, which cancels.
  ASSERT_TRUE(run("sox -M low.wav high.wav both.wav"));
  ASSERT_TRUE(run("sox low.wav -c 2 opposite.wav remix 1 1i"));
  demo_filesystem loose;
  music_samples both;
  ASSERT_TRUE(both.load(loose, "both.wav"));
  const rows r = analyze(both, 0.5);
  // Each channel at half its level: 6 dB down.
  EXPECT_NEAR(r.spectrum()[tone_bin(440.0)], 0.75f - 6.0f / 70.0f, 0.03f);
  EXPECT_NEAR(r.spectrum()[tone_bin(2000.0)], 0.75f - 6.0f / 70.0f, 0.03f);
  music_samples opposite;
  ASSERT_TRUE(opposite.load(loose, "opposite.wav"));
  EXPECT_TRUE(analyze(opposite, 0.5).silent());
}

TEST_F(spectrum_analysis_test, the_archive_and_loose_files_give_the_same_samples) {
  ASSERT_TRUE(run("lame --quiet -b 192 tones.wav tones.mp3"));
  ASSERT_TRUE(write_demo_archive({entry_from_file("music/tones.mp3", "tones.mp3")}));
  std::filesystem::create_directories("music");
  std::filesystem::copy_file("tones.mp3", "music/tones.mp3");
  demo_filesystem archive;
  archive.open();
  ASSERT_EQ(archive.state(), state_archive);
  demo_filesystem loose;
  music_samples from_archive;
  music_samples from_loose;
  ASSERT_TRUE(from_archive.load(archive, "music/tones.mp3"));
  ASSERT_TRUE(from_loose.load(loose, "music/tones.mp3"));
  ASSERT_EQ(from_archive.size(), from_loose.size());
  for (double seconds : {0.5, 1.5}) {
    EXPECT_EQ(analyze(from_archive, seconds).values, analyze(from_loose, seconds).values);
  }
  // A file the decoder does not open leaves no samples.
  music_samples missing;
  EXPECT_FALSE(missing.load(loose, "music/none.mp3"));
  EXPECT_EQ(missing.size(), 0);
  archive.close();
}

TEST(spectrum_smoothing_test, the_description_key_is_a_number_from_0_below_1) {
  const struct {
    const char* configuration;
    float expected;
  } cases[] = {
      {R"({})", 0.0f},
      {R"({"spectrumSmoothing": 0.8})", 0.8f},
      {R"({"spectrumSmoothing": 0})", 0.0f},
      {R"({"spectrumSmoothing": 1})", 0.0f},
      {R"({"spectrumSmoothing": -0.5})", 0.0f},
      {R"({"spectrumSmoothing": "0.8"})", 0.0f},
      {R"({"spectrumSmoothing": true})", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configuration);
    Json::Value configuration;
    Json::Reader().parse(c.configuration, configuration);
    Json::Value description;
    description["configuration"] = configuration;
    EXPECT_EQ(description_spectrum_smoothing(description), c.expected);
  }
  EXPECT_EQ(description_spectrum_smoothing(Json::Value()), 0.0f);
}
