// The sync tracks' uniforms as effects set them: a value a program already
// holds is not sent again, and that must never leave a program showing
// another frame's value.

#include <string>
#include <utility>
#include <vector>

#include "core/flow_item.h"
#include "effects/single_shader_gl_state.h"
#include "effects/time_line_item_layers.h"
#include "effects/time_line_item_single_shader.h"
#include "gl/effects_test_support.h"
#include "scripting/script_exchange.h"

#include <GLFW/glfw3.h>

namespace {

class track_uniforms_test : public effects_test {
protected:
  void SetUp() override {
    effects_test::SetUp();
    sync_uniform_names = {"level"};
    write_fragment("data/level.fs", "uniform float level;\nvoid main() { outColor = vec4(level, 0.0, 0.0, 1.0); }");
  }
  void TearDown() override {
    sync_uniform_names.clear();
    sync_track_values.clear();
    effects_test::TearDown();
  }

  bool load(time_line_item_single_shader& effect, const std::string& src) {
    return effect.parse(json(R"({"src": ")" + src + R"("})")) &&
           effect.load(&owner.textures, *fs, &script_ready, false);
  }
  bool start(time_line_item_single_shader& effect) {
    return effect.start(context->width(), context->height(), &script_ready);
  }
  // Draws one frame of `effect` with the track at `value`; the red the
  // frame shows.
  int red_of_frame(time_line_item_single_shader& effect, float value, float time = 0.0f) {
    sync_track_values = {value};
    EXPECT_TRUE(effect.render(time, &script_ready));
    return read_pixel(4, 4).r;
  }

  flow_item owner;
};

TEST_F(track_uniforms_test, copies_sharing_a_program_each_draw_the_value_of_their_frame) {
  time_line_item_single_shader original;
  ASSERT_TRUE(load(original, "data/level.fs"));
  time_line_item_single_shader copy(original);
  ASSERT_EQ(copy.gl_state().program, original.gl_state().program);
  ASSERT_TRUE(start(original));
  ASSERT_TRUE(start(copy));
  // Each copy draws values it drew before while the other changed what
  // their one program holds in between.
  const std::vector<std::pair<time_line_item_single_shader*, float>> frames = {
      {&original, 0.2f}, {&copy, 0.6f}, {&original, 0.2f}, {&original, 0.2f},
      {&copy, 0.2f},     {&original, 0.6f}, {&copy, 0.6f},  {&copy, 1.0f}};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_NEAR(red_of_frame(*frames[i].first, frames[i].second), frames[i].second * 255.0f, 2) << "frame " << i;
  }
  expect_no_gl_error("frames");
  copy.stop();
}

TEST_F(track_uniforms_test, a_program_loaded_again_gets_the_value_its_predecessor_held) {
  time_line_item_single_shader effect;
  ASSERT_TRUE(load(effect, "data/level.fs"));
  ASSERT_TRUE(start(effect));
  EXPECT_NEAR(red_of_frame(effect, 0.6f), 153, 2);
  // A new program, which GL may give the same name, starts at 0.
  for (int life = 0; life < 2; ++life) {
    effect.stop();
    ASSERT_TRUE(load(effect, "data/level.fs"));
    ASSERT_TRUE(start(effect));
    EXPECT_NEAR(red_of_frame(effect, 0.6f), 153, 2) << "life " << life;
  }
  effect.stop();
}

TEST_F(track_uniforms_test, a_track_named_itime_overrides_the_time_on_every_frame) {
  sync_uniform_names = {"iTime"};
  write_fragment("data/time.fs", "uniform float iTime;\nvoid main() { outColor = vec4(iTime, 0.0, 0.0, 1.0); }");
  time_line_item_single_shader effect;
  ASSERT_TRUE(load(effect, "data/time.fs"));
  ASSERT_TRUE(start(effect));
  for (float time : {0.9f, 0.1f, 0.7f}) EXPECT_NEAR(red_of_frame(effect, 0.4f, time), 102, 2) << "time " << time;
  effect.stop();
}

// Outputs made of uniforms alone, several of them: into a window without a
// depth buffer Mesa 22.3's llvmpipe draws such a shader along its linear
// rasteriser, which from the second frame on (the values are not sent
// again) gave every uniform the first one's value. A layer's target has no
// depth buffer either; its frames must show each track's own value as the
// window's do, frame after frame.
TEST_F(track_uniforms_test, several_tracks_keep_their_own_values_in_the_window_and_in_a_layer) {
  sync_uniform_names = {"a", "b", "c"};
  sync_track_values = {0.8f, 0.6f, 0.2f};
  write_text_file("data/abc.fs",
                  "#version 420 core\nuniform float a;\nuniform float b;\nuniform float c;\n"
                  "out vec4 outColor;\nvoid main() { outColor = vec4(a, b, c, 1.0); }\n");
  write_fragment("data/final.fs", R"(
layout(binding = 0) uniform sampler2D layer0;
void main() { outColor = vec4(texture(layer0, uv).rgb, 1.0); })");
  write_text_file("data/geo.vs", geometry_vertex_shader);
  time_line_item_single_shader single;
  ASSERT_TRUE(load(single, "data/abc.fs"));
  ASSERT_TRUE(start(single));
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(single.render(0.0f, &script_ready));
    EXPECT_TRUE(near_colour(read_pixel(4, 4), 204, 153, 51, 2)) << frame << ": " << describe(read_pixel(4, 4));
    glfwSwapBuffers(context->window());
  }
  single.stop();

  const std::string corner = R"(, "rgb": [1, 1, 1], "uv": [0, 0]})";
  time_line_item_layers layers;
  const std::string entry = R"({"final_vs": "data/base3.vs", "final_fs": "data/final.fs", "layers": [)"
                            R"({"vs_src": "data/geo.vs", "fs_src": "data/abc.fs", "vertices": [)"
                            R"({"xyz": [-1, -1, 0])" + corner + R"(, {"xyz": [1, -1, 0])" + corner +
                            R"(, {"xyz": [1, 1, 0])" + corner + R"(, {"xyz": [-1, 1, 0])" + corner +
                            R"(], "elements": [0, 1, 2, 2, 3, 0]}]})";
  start_capture();
  ASSERT_TRUE(layers.parse(json(entry), context->width(), context->height()));
  end_capture();
  ASSERT_TRUE(layers.load(&owner.textures, *fs, &script_ready));
  ASSERT_TRUE(layers.start(context->width(), context->height(), &script_ready));
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(layers.render(0.0f, &script_ready));
    EXPECT_TRUE(near_colour(read_pixel(4, 4), 204, 153, 51, 2)) << frame << ": " << describe(read_pixel(4, 4));
    glfwSwapBuffers(context->window());
  }
  expect_no_gl_error("frames");
  layers.stop();
}

}  // namespace
