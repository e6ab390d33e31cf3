// The draw made at load so that a driver finishes its programs before the
// item's first frame: it must show nowhere, neither in the window nor in a
// layer's target, and leave the GL state as the frame loop left it.

#include <vector>

#include "core/flow_item.h"
#include "effects/draw_warm_up.h"
#include "effects/geometry_gl_state.h"
#include "effects/single_shader_gl_state.h"
#include "effects/time_line_item_geometry.h"
#include "effects/time_line_item_single_shader.h"
#include "gl/effects_test_support.h"

namespace {

// Every fragment white: whatever the warm-up let through would show.
const char* const white_body = "void main() { outColor = vec4(1.0); }";

// A white triangle over the whole target.
const char* const whole_target_entry = R"({"vs_src": "data/base3.vs", "fs_src": "data/white.fs",
  "vertices": [{"xyz": [-1, -1, 0], "rgb": [1, 1, 1], "uv": [0, 0]},
               {"xyz": [3, -1, 0], "rgb": [1, 1, 1], "uv": [1, 0]},
               {"xyz": [-1, 3, 0], "rgb": [1, 1, 1], "uv": [0, 1]}],
  "elements": [0, 1, 2]})";

class warm_up_test : public effects_test {
protected:
  void SetUp() override {
    effects_test::SetUp();
    write_fragment("data/white.fs", white_body);
  }

  GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }

  GLuint texture_on(GLenum unit) {
    glActiveTexture(unit);
    return static_cast<GLuint>(integer(GL_TEXTURE_BINDING_2D));
  }

  flow_item owner;
};

TEST_F(warm_up_test, nothing_shows_in_the_window_or_in_a_layer_target) {
  owner.textures.push_back(add_texture(solid_image("a.ppm", 200, 0, 0)));
  clear_window(0.0f, 0.0f, 1.0f);
  time_line_item_single_shader window_effect;
  ASSERT_TRUE(window_effect.parse(json(R"({"src": "data/white.fs"})")));
  start_capture();
  ASSERT_TRUE(window_effect.load(&owner.textures, *fs, &script_ready, false));
  end_capture();
  expect_no_gl_error("load, which warms up");
  EXPECT_TRUE(near_colour(read_pixel(5, 5), 0, 0, 255)) << describe(read_pixel(5, 5));

  time_line_item_geometry layer;
  ASSERT_TRUE(layer.parse(json(whole_target_entry), 8, 8));
  start_capture();
  ASSERT_TRUE(layer.load(&owner.textures, *fs, &script_ready, true));
  end_capture();
  const GLuint target = layer.gl_state().framebuffer;
  ASSERT_NE(target, 0u);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Again, as a final pass reading the layer does, and into the target.
  window_effect.warm_up({layer.render_texture()});
  warm_up_drawing(layer.gl_state());
  expect_no_gl_error("warm-up");
  EXPECT_TRUE(near_colour(read_pixel(5, 5), 0, 0, 255)) << describe(read_pixel(5, 5));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
  // Rows count from the top of the window: the 8x8 target is its bottom.
  const int target_row = context->height() - 3;
  EXPECT_TRUE(near_colour(read_pixel(2, target_row), 0, 255, 0)) << describe(read_pixel(2, target_row));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

  // Drawn for real, the program does paint the window: the checks above
  // would see a warm-up that showed.
  ASSERT_TRUE(window_effect.start(context->width(), context->height(), &script_ready));
  ASSERT_TRUE(window_effect.render(0.0f, &script_ready));
  EXPECT_TRUE(near_colour(read_pixel(5, 5), 255, 255, 255)) << describe(read_pixel(5, 5));
  layer.stop();
  window_effect.stop();
  expect_no_gl_error("stop");
}

TEST_F(warm_up_test, the_gl_state_found_is_put_back) {
  owner.textures.push_back(add_texture(solid_image("a.ppm", 1, 2, 3)));
  time_line_item_single_shader effect;
  ASSERT_TRUE(effect.parse(json(R"({"src": "data/white.fs"})")));
  time_line_item_geometry layer;
  ASSERT_TRUE(layer.parse(json(whole_target_entry), 8, 8));
  start_capture();
  ASSERT_TRUE(effect.load(&owner.textures, *fs, &script_ready, false));
  ASSERT_TRUE(layer.load(&owner.textures, *fs, &script_ready, true));
  end_capture();

  // What a frame loop may have left bound: another program, vertex array and
  // target, textures on the units the warm-up uses, a scissor box.
  GLuint vertex_array = 0;
  glGenVertexArrays(1, &vertex_array);
  GLuint textures[3] = {};
  glGenTextures(3, textures);
  for (GLenum unit = 0; unit < 3; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, textures[unit]);
  }
  glActiveTexture(GL_TEXTURE2);
  glUseProgram(layer.gl_state().program);
  glBindVertexArray(vertex_array);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, layer.gl_state().framebuffer);
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 2, 3, 4);

  // One entry texture and two layers: units 0 to 2.
  effect.warm_up({layer.render_texture(), layer.render_texture()});
  expect_no_gl_error("warm-up");
  EXPECT_EQ(static_cast<GLuint>(integer(GL_CURRENT_PROGRAM)), layer.gl_state().program);
  EXPECT_EQ(static_cast<GLuint>(integer(GL_VERTEX_ARRAY_BINDING)), vertex_array);
  EXPECT_EQ(static_cast<GLuint>(integer(GL_DRAW_FRAMEBUFFER_BINDING)), layer.gl_state().framebuffer);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE2));
  EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 3, 4}));
  for (GLenum unit = 0; unit < 3; ++unit)
    EXPECT_EQ(texture_on(GL_TEXTURE0 + unit), textures[unit]) << "unit " << unit;

  // A program deleted while current lives until replaced: the warm-up
  // replaces it, so there is nothing to put back but no program.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  time_line_item_single_shader doomed;
  ASSERT_TRUE(doomed.parse(json(R"({"src": "data/white.fs"})")));
  start_capture();
  ASSERT_TRUE(doomed.load(&owner.textures, *fs, &script_ready, false));
  end_capture();
  glUseProgram(doomed.gl_state().program);
  doomed.stop();
  effect.warm_up({});
  expect_no_gl_error("warm-up after the current program was deleted");
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);

  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vertex_array);
  glDeleteTextures(3, textures);
  layer.stop();
  effect.stop();
  expect_no_gl_error("stop");
}

}  // namespace
