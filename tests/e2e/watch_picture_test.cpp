// Watch's frames against capture's, end to end: the same demo shown by the
// real binary's `watch` (a screenshot of its window, the overlay hidden)
// and written by its `capture` (a PNG frame decoded again) must be the same
// pixels. The shaders are of the kind a software renderer may draw along a
// path of its own, chosen by the window's framebuffer: outputs made of
// uniforms alone, here sync tracks, with nothing varying over the frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"
#include "sync/track_file.h"

using namespace e2e;

namespace {

constexpr int width = 160;
constexpr int height = 90;
constexpr double patience = 20.0;

struct track_value {
  const char* name;
  float value;
};
const track_value tracks[] = {{"a", 0.8f}, {"b", 0.6f}, {"c", 0.2f}};

struct picture {
  const char* body;
  rgb colour;
};
const picture pictures[] = {
    {"outColor = vec4(a, b, 0.0, 1.0);", {204, 153, 0}},
    {"outColor = vec4(c, a, b, 1.0);", {51, 204, 153}},
    {"outColor = vec4(0.25, b, a, 1.0);", {64, 153, 204}},
};

std::string shader_text(const picture& shown) {
  return "#version 420 core\nuniform float a;\nuniform float b;\nuniform float c;\n"
         "out vec4 outColor;\nvoid main() { " +
         std::string(shown.body) + " }\n";
}

class watch_picture : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    ASSERT_TRUE(write_tone(folder, "data/tone.wav", 30, 440));
    // One key at row 0: the track keeps its value over the whole demo.
    for (const track_value& track : tracks) {
      const std::vector<std::uint8_t> file = encode_track_file({{0, track.value, 0}});
      folder.write(track_file_name("data/sync/demo", track.name), std::string(file.begin(), file.end()));
    }
    folder.write("data/demo.json", R"({ "configuration": { "nativeScreen": false, "windowed": true,
      "width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(height) +
                                         R"(, "defaultMusic": "tone" },
    "sync": { "rowsPerSecond": 10, "path": "data/sync/demo", "tracks": ["a", "b", "c"] },
    "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ] },
    "flow": [ )" + single_shader_entry("picture", 0, 30, "data/picture.fs") +
                                         " ] }");
  }

  // Frame 1 s of the capture, RGB rows from the top.
  std::vector<std::uint8_t> captured() {
    const fs::path frames = folder.path() / "frames";
    fs::remove_all(frames);
    player_process run(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                       {"capture", folder.path().string(), "-o", (frames / "%03d.png").string(), "--fps",
                        "1", "--from", "1", "--to", "2"});
    EXPECT_TRUE(run.wait_exit(patience * 3));
    EXPECT_EQ(run.exit_status(), 0) << run.stderr_text();
    const capture_test::decoded_media frame = capture_test::decode_media((frames / "001.png").string());
    EXPECT_TRUE(frame.ok);
    EXPECT_EQ(frame.width, width);
    EXPECT_EQ(frame.height, height);
    return frame.ok && frame.frames.size() == 1 ? frame.frames.front() : std::vector<std::uint8_t>{};
  }

  // The watch window's pixels, RGB rows from the top, once its centre shows
  // `colour` (or the time is up).
  std::vector<std::uint8_t> watched(rgb colour) {
    player_process run(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"}, {"watch", "--at", "1"});
    const std::string id = wait_for_window(display.name(), "^Kestrune Demo Engine", patience);
    EXPECT_FALSE(id.empty()) << run.stderr_text();
    if (id.empty()) return {};
    EXPECT_TRUE(run.wait_for_line("watch: playing . from", patience)) << run.stdout_text();
    const rect area = window_geometry(display.name(), id);
    EXPECT_EQ(area.width, width);
    EXPECT_EQ(area.height, height);
    wait_for_colour(display, area.x + area.width / 2, area.y + area.height / 2, colour, patience);
    const screenshot shot = take_screenshot(display);
    std::vector<std::uint8_t> pixels;
    for (int y = area.y; y < area.y + area.height; ++y) {
      for (int x = area.x; x < area.x + area.width; ++x) {
        const rgb seen = shot.at(x, y);
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(seen.r), static_cast<std::uint8_t>(seen.g),
                                     static_cast<std::uint8_t>(seen.b)});
      }
    }
    press_key(display.name(), id, "Escape");
    EXPECT_TRUE(run.wait_exit(patience));
    return pixels;
  }

  private_display display{640, 400};
  temp_folder folder{"watch-picture"};
};

// The first pixel where two frames differ, described; empty when none does.
std::string first_difference(const std::vector<std::uint8_t>& watch, const std::vector<std::uint8_t>& capture) {
  if (watch.size() != capture.size())
    return "sizes " + std::to_string(watch.size()) + " and " + std::to_string(capture.size());
  for (std::size_t i = 0; i + 2 < watch.size(); i += 3) {
    if (watch[i] != capture[i] || watch[i + 1] != capture[i + 1] || watch[i + 2] != capture[i + 2]) {
      const std::size_t pixel = i / 3;
      return "at (" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) + "): watch (" +
             std::to_string(watch[i]) + ", " + std::to_string(watch[i + 1]) + ", " + std::to_string(watch[i + 2]) +
             "), capture (" + std::to_string(capture[i]) + ", " + std::to_string(capture[i + 1]) + ", " +
             std::to_string(capture[i + 2]) + ")";
    }
  }
  return "";
}

TEST_F(watch_picture, frames_of_uniforms_alone_are_captures_frames) {
  for (const picture& shown : pictures) {
    SCOPED_TRACE(shown.body);
    folder.write("data/picture.fs", shader_text(shown));
    const std::vector<std::uint8_t> capture = captured();
    ASSERT_EQ(capture.size(), static_cast<std::size_t>(width * height * 3));
    const rgb centre{capture[(height / 2 * width + width / 2) * 3], capture[(height / 2 * width + width / 2) * 3 + 1],
                     capture[(height / 2 * width + width / 2) * 3 + 2]};
    EXPECT_TRUE(near(centre, shown.colour, 2)) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_EQ(first_difference(watched(shown.colour), capture), "");
  }
}

}  // namespace
