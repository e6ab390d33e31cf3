// A multi-layer item captured at frame sizes other than the description's,
// end to end: the layer's target keeps the description's size, and every
// frame must show what the description-size frame shows, scaled. The layer
// paints quadrants and a left quarter by its own pixel positions, so a
// layer drawn with the frame's viewport or "iRes" shows up as black,
// cut or moved areas. A single-shader item after it shows that the frame's
// viewport is in force again once the layers are drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using capture_test::decode_media;
using capture_test::decoded_media;
using capture_test::rgb_pixel;

constexpr int width = 64;
constexpr int height = 48;
// Points of an 8 x 8 grid, as fractions of the frame, none on an edge of
// the picture's areas.
constexpr int grid = 8;

const char* const place_body = R"(
  vec2 p = gl_FragCoord.xy / iRes;
  outColor = vec4(p.x < 0.5 ? 1.0 : 0.0, p.y < 0.5 ? 1.0 : 0.0, p.x < 0.25 ? 1.0 : 0.0, 1.0);
)";

void write_layer_demo(const e2e::temp_folder& folder) {
  e2e::write_shaders(folder);
  const std::string header = "#version 420 core\nuniform vec2 iRes;\nout vec4 outColor;\n";
  folder.write("data/place.fs", header + "void main() {" + place_body + "}\n");
  folder.write("data/final.fs", R"(#version 420 core
layout(binding = 0) uniform sampler2D layer0;
in vec2 v_uv;
out vec4 outColor;
void main() { outColor = vec4(texture(layer0, v_uv).rgb, 1.0); }
)");
  const std::string corner = R"(, "rgb": [1, 1, 1], "uv": [0, 0] })";
  const std::string layer = R"({ "vs_src": "data/geo.vs", "fs_src": "data/place.fs", "vertices": [
      { "xyz": [-1, -1, 0])" + corner + R"(, { "xyz": [1, -1, 0])" + corner + R"(,
      { "xyz": [1, 1, 0])" + corner + R"(, { "xyz": [-1, 1, 0])" + corner + R"( ],
    "elements": [0, 1, 2, 2, 3, 0] })";
  folder.write("data/demo.json", R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": )" +
                                     std::to_string(width) + R"(, "height": )" + std::to_string(height) + R"(,
                     "defaultMusic": "tone" },
  "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ] },
  "flow": [
    { "start": 0, "end": 1, "effect": "layers", "effectName": "layers",
      "final_vs": "data/base3.vs", "final_fs": "data/final.fs", "layers": [ )" +
                                     layer + R"( ] },
    )" + e2e::single_shader_entry("after", 1, 2, "data/place.fs") +
                                     R"(
  ]
})");
}

// The picture of each item at a point (fractions of the frame from the top
// left): the layer's rows run up its target, which the final pass shows
// with its first row at the top.
rgb_pixel expected_at(bool layers, double x, double y) {
  const bool lower_half_of_the_drawing = layers ? y < 0.5 : y > 0.5;
  return {x < 0.5 ? 255 : 0, lower_half_of_the_drawing ? 255 : 0, x < 0.25 ? 255 : 0};
}

bool near(rgb_pixel a, rgb_pixel b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string describe(rgb_pixel p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class layer_size_capture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    display_ = std::make_unique<e2e::private_display>(320, 240);
    demo_ = std::make_unique<e2e::temp_folder>("layer-size-demo");
    write_layer_demo(*demo_);
    tone_ok_ = e2e::write_tone(*demo_, "data/tone.wav", 3, 440);
  }
  static void TearDownTestSuite() {
    demo_.reset();
    display_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(display_->ok());
    ASSERT_TRUE(tone_ok_);
  }

  // Frames at 0.5 s (the layers) and 1.5 s (the item after them) of a
  // capture at `size`, or at the description's size when it is empty.
  static std::vector<decoded_media> capture(const std::string& size) {
    const fs::path frames = demo_->path() / ("frames-" + (size.empty() ? std::string("own") : size));
    std::vector<std::string> args = {"capture", demo_->path().string(), "-o", (frames / "%03d.png").string(),
                                     "--fps", "2", "--to", "2"};
    if (!size.empty()) args.insert(args.end(), {"--size", size});
    e2e::player_process run(demo_->path(), display_->name(), {"SDL_AUDIODRIVER=dummy"}, args);
    EXPECT_TRUE(run.wait_exit(120));
    EXPECT_EQ(run.exit_status(), 0) << run.stderr_text();
    return {decode_media((frames / "002.png").string()), decode_media((frames / "004.png").string())};
  }

  static rgb_pixel at(const decoded_media& frame, double x, double y) {
    return frame.pixel(0, static_cast<int>(x * frame.width), static_cast<int>(y * frame.height));
  }

  static std::unique_ptr<e2e::private_display> display_;
  static std::unique_ptr<e2e::temp_folder> demo_;
  static bool tone_ok_;
};

std::unique_ptr<e2e::private_display> layer_size_capture::display_;
std::unique_ptr<e2e::temp_folder> layer_size_capture::demo_;
bool layer_size_capture::tone_ok_ = false;

TEST_F(layer_size_capture, every_frame_size_shows_the_description_size_frame_scaled) {
  const std::vector<decoded_media> own = capture("");
  ASSERT_EQ(own.size(), 2u);
  const char* const item_names[] = {"layers", "after"};
  for (std::size_t item = 0; item < own.size(); ++item) {
    ASSERT_TRUE(own[item].ok);
    ASSERT_EQ(own[item].width, width);
    for (int i = 0; i < grid; ++i) {
      for (int j = 0; j < grid; ++j) {
        const double x = (i + 0.5) / grid;
        const double y = (j + 0.5) / grid;
        const rgb_pixel expected = expected_at(item == 0, x, y);
        EXPECT_TRUE(near(at(own[item], x, y), expected))
            << item_names[item] << " at " << x << ", " << y << ": " << describe(at(own[item], x, y));
      }
    }
  }

  for (const char* size : {"32x24", "128x96", "96x32"}) {
    SCOPED_TRACE(size);
    const std::vector<decoded_media> other = capture(size);
    ASSERT_EQ(other.size(), 2u);
    for (std::size_t item = 0; item < other.size(); ++item) {
      ASSERT_TRUE(other[item].ok);
      int differing = 0;
      std::string first;
      for (int i = 0; i < grid; ++i) {
        for (int j = 0; j < grid; ++j) {
          const double x = (i + 0.5) / grid;
          const double y = (j + 0.5) / grid;
          if (near(at(other[item], x, y), at(own[item], x, y))) continue;
          if (differing++ == 0)
            first = std::to_string(x) + ", " + std::to_string(y) + ": " + describe(at(other[item], x, y)) +
                    " where the description's size shows " + describe(at(own[item], x, y));
        }
      }
      EXPECT_EQ(differing, 0) << item_names[item] << ", first at " << first;
    }
  }
}

}  // namespace
