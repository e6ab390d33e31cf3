// Sync tracks end to end: a track drawn as a colour by a shader and read by
// scripts, through `kestrune capture` (decoded again), the playing player
// (a screenshot) and both a packed and a loose demo.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"
#include "sync/track_file.h"

namespace {

namespace fs = std::filesystem;
using capture_test::decode_media;
using capture_test::decoded_media;

// A frame lasts 0.25 s, so every time in red_at falls exactly on a frame.
constexpr int fps = 4;
constexpr int width = 64;
constexpr int height = 48;

// Rows go by at 10 a second: 0 until 1 s, then 1 falling linearly to 0 at
// 2 s, rising smoothly to 0.6 at 3 s, and 0.6 from then on.
const std::vector<sync_key> red_keys = {{0, 0.0f, 0}, {10, 1.0f, 1}, {20, 0.0f, 2}, {30, 0.6f, 0}};

struct expected_red {
  double time;
  double value;
};
// The times cover the keys, the middle of each ramp and the held stretches at both ends. At 1.5 s
// the linear fall from 1 to 0 is halfway, 0.5; at 2.5 s the smooth rise to 0.6 is halfway too,
// 0.3.
const expected_red red_at[] = {
    {0.0, 0.0}, {0.75, 0.0}, {1.0, 1.0}, {1.5, 0.5}, {2.0, 0.0}, {2.5, 0.3}, {3.0, 0.6}, {3.75, 0.6},
};

void write_sync_demo(const e2e::temp_folder& folder) {
  e2e::write_shaders(folder);
  // Blue is a constant 0.5, so a frame whose red is rightly 0 can still be told from one that was
  // not drawn.
  folder.write("data/track.fs", R"(#version 420 core
uniform float color_r;
out vec4 outColor;
void main() { outColor = vec4(color_r, 0.0, 0.5, 1.0); }
)");
  const std::vector<std::uint8_t> track = encode_track_file(red_keys);
  // The name is the sync path, '_' and the track's name, with ':' written as -3A. The string is
  // built from iterators because the bytes contain zeros, which would cut a C string short.
  folder.write("data/sync/demo_color-3Ar.track", std::string(track.begin(), track.end()));
  // The second item starts at 3.2 s, row 32, after the last key, so its script reads a settled
  // 0.60. The track "unsaved" gets no file here and has to read as 0.
  folder.write("data/demo.json", R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": )" +
                                     std::to_string(width) + R"(, "height": )" + std::to_string(height) + R"(,
                     "defaultMusic": "tone",
                     "onStart": "print('track at zero ' + getTrack('color:r').toFixed(2));" },
  "sync": { "rowsPerSecond": 10, "path": "data/sync/demo", "tracks": ["color:r", "unsaved"] },
  "assets": { "music": [ { "ref": "tone", "path": "data/tone.mp3" } ] },
  "flow": [
    )" + e2e::single_shader_entry("track", 0, 3.2, "data/track.fs") + R"(,
    )" + e2e::single_shader_entry("late", 3.2, 5, "data/track.fs",
                                  R"("triggers": { "onStart": "print('track late ' + getTrack('color:r').toFixed(2) + ' ' + getTrack('unsaved'));" })") +
                                     R"(
  ]
})");
}

class sync_end_to_end : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    display_ = std::make_unique<e2e::private_display>(320, 240);
    demo_ = std::make_unique<e2e::temp_folder>("sync-demo");
    write_sync_demo(*demo_);
    // Music inside an archive is MP3.
    const fs::path wav = demo_->path() / "tone.wav";
    // The shell reaches echo only if lame succeeded, so the output "ok\n" stands for its exit
    // status.
    tone_ok_ = e2e::write_tone(*demo_, "tone.wav", 5, 440) &&
               e2e::run("lame --quiet -b 64 '" + wav.string() + "' '" + (demo_->path() / "data/tone.mp3").string() +
                        "' && echo ok") == "ok\n";
    fs::remove(wav);
  }
  static void TearDownTestSuite() {
    demo_.reset();
    display_.reset();
  }
  // Suite setup only records whether its steps worked; asserting here stops each test before its
  // body runs.
  void SetUp() override {
    ASSERT_TRUE(display_->ok());
    ASSERT_TRUE(tone_ok_);
  }

  // Captures the demo into a file inside its own folder and decodes it again. The checks are
  // EXPECT because a fatal assertion cannot be used in a function that returns a value; callers
  // assert on `ok` instead.
  static decoded_media capture(const fs::path& demo, const std::string& name, std::string& output) {
    const fs::path video = demo / name;
    e2e::player_process run(demo, display_->name(), {"SDL_AUDIODRIVER=dummy"},
                            {"capture", demo.string(), "-o", video.string(), "--fps", std::to_string(fps),
                             "--to", "4"});
    EXPECT_TRUE(run.wait_exit(120));
    EXPECT_EQ(run.exit_status(), 0) << run.stderr_text();
    output = run.stdout_text();
    return decode_media(video.string());
  }

  static std::unique_ptr<e2e::private_display> display_;
  static std::unique_ptr<e2e::temp_folder> demo_;
  static bool tone_ok_;
};

std::unique_ptr<e2e::private_display> sync_end_to_end::display_;
std::unique_ptr<e2e::temp_folder> sync_end_to_end::demo_;
bool sync_end_to_end::tone_ok_ = false;

TEST_F(sync_end_to_end, capture_shows_the_tracks_value_at_each_frames_exact_time_packed_or_loose) {
  std::string loose_output;
  const decoded_media loose = capture(demo_->path(), "loose.mp4", loose_output);
  ASSERT_TRUE(loose.ok);
  // 4 s at 4 fps is 16 frames, the last of them at 3.75 s. This also keeps every index computed
  // below in range.
  ASSERT_EQ(loose.frames.size(), 16u);
  for (const expected_red& at : red_at) {
    // For 3.0 s this is frame 12, whose red should be near 0.6 * 255 = 153.
    const auto frame = static_cast<std::size_t>(std::lround(at.time * fps));
    const capture_test::rgb_pixel pixel = loose.pixel(frame, width / 2, height / 2);
    EXPECT_NEAR(pixel.r, at.value * 255.0, 8.0) << "at " << at.time << " s";
    EXPECT_NEAR(pixel.b, 128, 8.0) << "at " << at.time << " s";
  }
  EXPECT_NE(loose_output.find("Scripting Engine: track at zero 0.00\n"), std::string::npos) << loose_output;
  EXPECT_NE(loose_output.find("Scripting Engine: track late 0.60 0\n"), std::string::npos) << loose_output;
  EXPECT_NE(loose_output.find("Sync track \"unsaved\": no file \"data/sync/demo_unsaved.track\", the track has "
                              "no keys\n"),
            std::string::npos)
      << loose_output;

  // The new folder holds nothing but the archive, so the second capture cannot pick up the loose
  // files.
  e2e::temp_folder packed("sync-packed");
  const std::string pack = e2e::run("'" + (e2e::player_binary().parent_path() / "kestrune-pack").string() +
                                    "' create '" + (packed.path() / "demo.dat").string() + "' '" +
                                    demo_->path().string() + "' 2>&1");
  ASSERT_TRUE(fs::exists(packed.path() / "demo.dat")) << pack;
  std::string packed_output;
  const decoded_media from_archive = capture(packed.path(), "packed.mp4", packed_output);
  ASSERT_TRUE(from_archive.ok);
  // Both captures must decode to identical pixels, with no tolerance. The loose one was compared
  // with the expected values above, so equality carries those checks over, the frame count
  // included.
  EXPECT_EQ(from_archive.frame_hashes(), loose.frame_hashes());
}

TEST_F(sync_end_to_end, the_player_shows_and_the_script_reads_the_same_value) {
  e2e::player_process run(demo_->path(), display_->name(), {"SDL_AUDIODRIVER=dummy"});
  // From this line on the track stays at 0.6 until the demo ends, so the moment at which the
  // screen is read does not matter.
  ASSERT_TRUE(run.wait_for_line("track late 0.60 0", 20)) << run.stdout_text();
  const std::string window = e2e::wait_for_window(display_->name(), "^Kestrune Demo Engine", 5);
  ASSERT_FALSE(window.empty());
  const e2e::rect place = e2e::window_geometry(display_->name(), window);
  // 0.6 and 0.5 of 255 are 153 and, rounded, 128.
  const e2e::rgb shown = e2e::wait_for_colour(*display_, place.x + place.width / 2, place.y + place.height / 2,
                                              {153, 0, 128}, 3);
  EXPECT_TRUE(e2e::near(shown, {153, 0, 128}, 6)) << shown.r << "," << shown.g << "," << shown.b;
  ASSERT_TRUE(run.wait_exit(20));
  EXPECT_NE(run.stdout_text().find("<eod>"), std::string::npos);
}

}  // namespace
