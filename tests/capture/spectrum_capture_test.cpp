// The music's spectrum end to end: a shader draws row 0 of iSpectrum as
// bars, one pixel column per bin, over music of known tones (440 Hz for a
// second, 2 kHz for a second, then 440 Hz for six). The same frames come
// from `kestrune capture` at 30 and at 60 fps, packed or loose, from the
// playing player (a screenshot) and from `watch` after a seek.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using capture_test::decode_media;
using capture_test::decoded_media;

constexpr int width = 128;
constexpr int height = 180;
// Bars rise from the bottom, at most half of the height: the watch overlay
// covers the top.
constexpr int bar_room = 90;
constexpr double patience = 20.0;

int tone_bin(double hertz) { return static_cast<int>(std::lround(hertz * 2048 / 44100.0)); }

// Red and green: the bar of the column's bin; blue: the middle of the
// waveform row.
const char* const bars_shader = R"(#version 420 core
uniform sampler2D iSpectrum;
out vec4 outColor;
void main() {
  float bin = floor(gl_FragCoord.x);
  float level = texture(iSpectrum, vec2((bin + 0.5) / 512.0, 0.25)).r;
  float bar = gl_FragCoord.y < level * 90.0 ? 1.0 : 0.0;
  outColor = vec4(bar, bar, texture(iSpectrum, vec2(0.5, 0.75)).r, 1.0);
}
)";

bool write_spectrum_demo(const e2e::temp_folder& folder) {
  e2e::write_shaders(folder);
  folder.write("data/bars.fs", bars_shader);
  folder.write("data/demo.json", R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": )" +
                                     std::to_string(width) + R"(, "height": )" + std::to_string(height) + R"(,
                     "defaultMusic": "tones" },
  "assets": { "music": [ { "ref": "tones", "path": "data/tones.mp3" } ] },
  "flow": [
    )" + e2e::single_shader_entry("tones", 0, 1.5, "data/bars.fs") + R"(,
    )" + e2e::single_shader_entry("tail", 1.5, 9, "data/bars.fs") + R"(
  ]
})");
  const fs::path dir = folder.path();
  const auto quoted = [&dir](const char* name) { return " '" + (dir / name).string() + "'"; };
  // Quiet enough (-34 dBFS) that the bars are not cut at -30 dB.
  e2e::run("sox -n -r 44100 -c 1" + quoted("a.wav") + " synth 1 sine 440 vol 0.02 && "
           "sox -n -r 44100 -c 1" + quoted("b.wav") + " synth 1 sine 2000 vol 0.02 && "
           "sox -n -r 44100 -c 1" + quoted("c.wav") + " synth 6 sine 440 vol 0.02 && "
           "sox" + quoted("a.wav") + quoted("b.wav") + quoted("c.wav") + quoted("tones.wav") + " && "
           "lame --quiet -b 192" + quoted("tones.wav") + quoted("data/tones.mp3"));
  for (const char* name : {"a.wav", "b.wav", "c.wav", "tones.wav"}) fs::remove(dir / name);
  return fs::exists(dir / "data/tones.mp3");
}

// The height of each column's bar in a picture `rows` high, given the red
// of its pixels (x, y from the top left).
template <typename pixel_at>
std::vector<int> bar_heights(pixel_at at, int rows = height) {
  std::vector<int> heights(width, 0);
  for (int x = 0; x < width; ++x) {
    for (int y = rows - 1; y >= 0 && at(x, y) > 128; --y) ++heights[static_cast<std::size_t>(x)];
  }
  return heights;
}

int tallest(const std::vector<int>& heights) {
  return static_cast<int>(std::max_element(heights.begin(), heights.end()) - heights.begin());
}

class spectrum_end_to_end : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    display_ = std::make_unique<e2e::private_display>(640, 400);
    demo_ = std::make_unique<e2e::temp_folder>("spectrum-demo");
    music_ok_ = write_spectrum_demo(*demo_);
    frames_ = std::make_unique<e2e::temp_folder>("spectrum-frames");
    if (music_ok_) captured_at_60_ = capture(demo_->path(), frames_->path() / "60", 60);
  }
  static void TearDownTestSuite() {
    frames_.reset();
    demo_.reset();
    display_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(display_->ok());
    ASSERT_TRUE(music_ok_);
    ASSERT_TRUE(captured_at_60_);
  }

  static bool capture(const fs::path& demo, const fs::path& folder, int fps) {
    fs::create_directories(folder);
    // The Linux build's capture: the frames the Windows player is held to.
    e2e::player_process run(demo, display_->name(), {"SDL_AUDIODRIVER=dummy"},
                            {"capture", demo.string(), "-o", (folder / "%05d.png").string(), "--fps",
                             std::to_string(fps), "--to", "9"},
                            {e2e::player_binary().string()});
    const bool exited = run.wait_exit(300);
    EXPECT_EQ(run.exit_status(), 0) << run.stderr_text();
    return exited && run.exit_status() == 0;
  }

  // The captured frame at `seconds`.
  static decoded_media frame_at(const fs::path& folder, int fps, double seconds) {
    char name[32];
    std::snprintf(name, sizeof name, "%05ld.png", std::lround(seconds * fps) + 1);
    return decode_media((folder / name).string());
  }

  static std::vector<int> bars_of(const decoded_media& frame) {
    return bar_heights([&frame](int x, int y) { return frame.pixel(0, x, y).r; });
  }

  static std::unique_ptr<e2e::private_display> display_;
  static std::unique_ptr<e2e::temp_folder> demo_;
  static std::unique_ptr<e2e::temp_folder> frames_;
  static bool music_ok_;
  static bool captured_at_60_;
};

std::unique_ptr<e2e::private_display> spectrum_end_to_end::display_;
std::unique_ptr<e2e::temp_folder> spectrum_end_to_end::demo_;
std::unique_ptr<e2e::temp_folder> spectrum_end_to_end::frames_;
bool spectrum_end_to_end::music_ok_ = false;
bool spectrum_end_to_end::captured_at_60_ = false;

TEST_F(spectrum_end_to_end, capture_shows_each_tone_at_its_time_at_30_and_60_fps_packed_or_loose) {
  const fs::path at_60 = frames_->path() / "60";
  const fs::path at_30 = frames_->path() / "30";
  ASSERT_TRUE(capture(demo_->path(), at_30, 30));
  const struct {
    double seconds;
    int peak;  // -1: silence, no bar at all
  } cases[] = {{0.0, -1}, {0.5, tone_bin(440)}, {1.5, tone_bin(2000)}, {3.0, tone_bin(440)}, {8.5, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const decoded_media frame = frame_at(at_60, 60, c.seconds);
    ASSERT_TRUE(frame.ok);
    const std::vector<int> bars = bars_of(frame);
    if (c.peak < 0) {
      EXPECT_EQ(*std::max_element(bars.begin(), bars.end()), 0);
      // The waveform of silence is the middle of the range.
      EXPECT_NEAR(frame.pixel(0, width / 2, 0).b, 128, 1);
    } else {
      EXPECT_EQ(tallest(bars), c.peak);
      EXPECT_GT(bars[static_cast<std::size_t>(c.peak)], bar_room / 2);
    }
    // The same moment at 30 fps is the same picture.
    const decoded_media other = frame_at(at_30, 30, c.seconds);
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(other.frames, frame.frames);
  }

  e2e::temp_folder packed("spectrum-packed");
  const std::string pack = e2e::run("'" + (e2e::player_binary().parent_path() / "kestrune-pack").string() +
                                    "' create '" + (packed.path() / "demo.dat").string() + "' '" +
                                    demo_->path().string() + "' 2>&1");
  ASSERT_TRUE(fs::exists(packed.path() / "demo.dat")) << pack;
  const fs::path from_archive = frames_->path() / "packed";
  ASSERT_TRUE(capture(packed.path(), from_archive, 30));
  for (double seconds = 0.0; seconds < 9.0; seconds += 0.25) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(frame_at(from_archive, 30, seconds).frames, frame_at(at_30, 30, seconds).frames);
  }
}

TEST_F(spectrum_end_to_end, the_player_shows_what_the_capture_shows) {
  e2e::player_process run(demo_->path(), display_->name(), {"SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(run.wait_for_line("adding effect: tail", patience)) << run.stdout_text();
  const std::string window = e2e::wait_for_window(display_->name(), "^Kestrune Demo Engine", 5);
  ASSERT_FALSE(window.empty());
  const e2e::rect place = e2e::window_geometry(display_->name(), window);
  // Within the steady 440 Hz from 2 s on.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const e2e::screenshot shot = e2e::take_screenshot(*display_);
  const std::vector<int> shown =
      bar_heights([&](int x, int y) { return shot.at(place.x + x, place.y + y).r; });
  const std::vector<int> captured = bars_of(frame_at(frames_->path() / "60", 60, 3.0));
  EXPECT_EQ(tallest(shown), tone_bin(440));
  for (int bin = 0; bin < width; ++bin) {
    EXPECT_NEAR(shown[static_cast<std::size_t>(bin)], captured[static_cast<std::size_t>(bin)], 2) << "bin " << bin;
  }
  EXPECT_TRUE(run.wait_exit(20));
}

TEST_F(spectrum_end_to_end, watch_after_a_seek_shows_the_captured_frame) {
  // Tall enough that the overlay, with its spectrum strip, stays above the
  // bars.
  e2e::player_process run(demo_->path(), display_->name(), {"SDL_AUDIODRIVER=dummy"},
                          {"watch", "--at", "4", "--window", std::to_string(width) + "x320"});
  const std::string window = e2e::wait_for_window(display_->name(), "^Kestrune Demo Engine", patience);
  ASSERT_FALSE(window.empty()) << run.stdout_text() << run.stderr_text();
  const e2e::rect place = e2e::window_geometry(display_->name(), window);
  ASSERT_TRUE(run.wait_for_line("watch: playing . from", patience)) << run.stdout_text();
  e2e::press_key(display_->name(), window, "space");
  ASSERT_TRUE(run.wait_for_line("watch: paused at ", patience)) << run.stdout_text();
  // Paused, a seek lands exactly where asked: the start of the last item.
  e2e::press_key(display_->name(), window, "End");
  ASSERT_TRUE(run.wait_for_line("watch: seek to 1.50 (", patience)) << run.stdout_text();
  const std::vector<int> captured = bars_of(frame_at(frames_->path() / "60", 60, 1.5));
  ASSERT_EQ(tallest(captured), tone_bin(2000));
  std::vector<int> shown;
  for (int attempt = 0; attempt < 50 && shown != captured; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const e2e::screenshot shot = e2e::take_screenshot(*display_);
    shown = bar_heights([&](int x, int y) { return shot.at(place.x + x, place.y + y).r; }, place.height);
  }
  EXPECT_EQ(shown, captured);

  // Shown, the overlay's strip draws the same spectrum in ImGui's histogram
  // colour: its tallest column is the 2 kHz tone's, 93 of the 128 bins it
  // shows along the strip.
  e2e::press_key(display_->name(), window, "Tab");
  std::vector<int> strip;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
  do {
    const e2e::screenshot shot = e2e::take_screenshot(*display_);
    strip.assign(static_cast<std::size_t>(place.width), 0);
    for (int y = 0; y < place.height - bar_room; ++y) {
      for (int x = 0; x < place.width; ++x) {
        if (e2e::near(shot.at(place.x + x, place.y + y), {230, 179, 0}, 40)) ++strip[static_cast<std::size_t>(x)];
      }
    }
  } while (*std::max_element(strip.begin(), strip.end()) <= 4 && std::chrono::steady_clock::now() < end);
  const auto peak = std::max_element(strip.begin(), strip.end());
  EXPECT_GT(*peak, 4) << "the overlay shows the spectrum";
  EXPECT_NEAR(static_cast<double>(peak - strip.begin()) / place.width, 93.0 / 128.0, 0.1);
  e2e::press_key(display_->name(), window, "Escape");
  EXPECT_TRUE(run.wait_exit(patience));
}

}  // namespace
