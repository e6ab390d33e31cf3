// Reading the description again into a running engine, on a real GL
// context: a text that fails leaves the playing demo whole (its items still
// point at their texture assets and still draw), one that reads stops the
// old items and leaves the new flow waiting for a seek.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/demo_engine.h"
#include "gl/gl_test_context.h"

namespace {

// Drives one engine through a description that loads, three that fail and a second that loads,
// each written to data/demo.json in turn. Yellow can only come from sampling the texture and green
// from a shader that uses none, so the centre pixel tells which flow is drawing. The first load,
// the window and a seek give a drawn item; after every failed reload the settings, the texture's
// address and the pixel must be as before. After the good reload nothing is drawn until seek is
// called again.
const char* const vertex_shader =
    "#version 420 core\nlayout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = vec4(position, 1.0); }\n";

// The colour of its first texture's centre.
const char* const textured_shader =
    "#version 420 core\nlayout(binding = 0) uniform sampler2D image;\nout vec4 outColor;\n"
    "void main() { outColor = vec4(texture(image, vec2(0.5)).rgb, 1.0); }\n";

const char* const green_shader =
    "#version 420 core\nout vec4 outColor;\nvoid main() { outColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// A description that sets no "preLoadAll": the value in force stays.
std::string description(const char* width, const char* flow) {
  // The width is pasted in unquoted, so it must be text that reads as a JSON number, and the flow
  // is the inside of the array. "defaultMusic" is left out as well, which the checks after the
  // good reload rely on.
  return std::string("{ \"configuration\": { \"nativeScreen\": false, \"width\": ") + width +
         ", \"height\": 48 }, \"assets\": { \"textures\": [ { \"ref\": \"sun\", \"path\": "
         "\"data/sun.ppm\" } ] }, \"flow\": [ " + flow + " ] }";
}

const char* const textured_entry =
    "{ \"effect\": \"single_shader\", \"effectName\": \"sunny\", \"src\": \"data/sunny.fs\", "
    "\"start\": 0, \"end\": 10, \"textures\": [ { \"ref\": \"sun\" } ] }";
const char* const green_entry =
    "{ \"effect\": \"single_shader\", \"effectName\": \"green\", \"src\": \"data/green.fs\", "
    "\"start\": 0, \"end\": 10 }";

// The window is cleared to black first, so a frame that draws nothing cannot pass for yellow or
// green left over from an earlier one. Both halves of the frame get the same time.
rgb_pixel draw_at(demo_engine& engine, gl_test_context& context, float time) {
  clear_window(0, 0, 0);
  testing::internal::CaptureStdout();
  engine.begin_frame(time);
  engine.end_frame(time);
  testing::internal::GetCapturedStdout();
  return read_pixel(context.width() / 2, context.height() / 2);
}

TEST(engine_reload, a_failed_text_keeps_the_demo_and_a_good_one_waits_for_a_seek) {
  std::string error;
  gl_test_context* context = gl_test_context::get(&error);
  ASSERT_NE(context, nullptr) << error;
  // Declared before the engine, so it is destroyed after it.
  scoped_work_dir work;
  write_text_file("data/base3.vs", vertex_shader);
  write_text_file("data/sunny.fs", textured_shader);
  write_text_file("data/green.fs", green_shader);
  write_ppm("data/sun.ppm", 1, 1, {255, 255, 0});
  write_text_file("data/demo.json",
                  "{ \"configuration\": { \"nativeScreen\": false, \"width\": 64, \"height\": 48, "
                  "\"preLoadAll\": false, \"defaultMusic\": \"tune\" }, \"assets\": { \"textures\": "
                  "[ { \"ref\": \"sun\", \"path\": \"data/sun.ppm\" } ] }, \"flow\": [ " +
                      std::string(textured_entry) + " ] }");

  demo_engine engine;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(engine.load_description(engine.filesystem));
  engine.adopt_window(context->window(), context->width(), context->height());
  // Time 1 lies inside the entry's span of 0 to 10, so the seek leaves a drawn item.
  ASSERT_TRUE(engine.seek(1.0f));
  testing::internal::GetCapturedStdout();
  ASSERT_NE(engine.drawn_item(), nullptr);
  // Kept as an address, not a copy: comparing it later shows whether the list still holds the very
  // same object.
  const texture_asset* sun = &engine.texture_list().at(0);
  EXPECT_TRUE(near_colour(draw_at(engine, *context, 1.0f), 255, 255, 0));

  // Each of these fails after the reader has filled in part of the engine.
  for (const std::string& broken :
       {std::string("{ \"configuration\": { \"nativeScreen\": false, \"width\": 32, \"height\": 24, "
                    "\"preLoadAll\": true, \"defaultMusic\": \"other\" }, \"assets\": {} }"),
        description("16", "{ \"effect\": \"single_shader\" }"), std::string("[ 1, 2 ]")}) {
    SCOPED_TRACE(broken);
    write_text_file("data/demo.json", broken);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.reload_description());
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // The broken texts ask for 32 or 16, so 64 shows that a width already read was undone.
    EXPECT_EQ(engine.width, 64);
    EXPECT_FALSE(engine.pre_load_all);
    EXPECT_EQ(engine.default_music_name(), "tune");
    EXPECT_TRUE(engine.description_loaded);
    ASSERT_EQ(engine.flow_items().size(), 1u);
    ASSERT_NE(engine.drawn_item(), nullptr);
    EXPECT_TRUE(engine.drawn_item()->is_loaded());
    // The list was set aside and put back whole, not rebuilt.
    EXPECT_EQ(&engine.texture_list().at(0), sun);
    ASSERT_EQ(engine.drawn_item()->textures.size(), 1u);
    // Had the asset been rebuilt elsewhere, the item would be left with a dangling pointer, even
    // if the new asset had equal contents.
    EXPECT_EQ(engine.drawn_item()->textures[0], sun);
    EXPECT_TRUE(near_colour(draw_at(engine, *context, 1.0f), 255, 255, 0));
    EXPECT_EQ(take_gl_errors(), "");
  }

  write_text_file("data/demo.json", description("32", green_entry));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(engine.reload_description());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(engine.width, 32);
  EXPECT_FALSE(engine.pre_load_all) << "a key the new text leaves out keeps its value";
  // Unlike "preLoadAll", a music name that the new text leaves out does not survive: "tune"
  // becomes empty.
  EXPECT_EQ(engine.default_music_name(), "");
  // The old item has been stopped and the new one waits in the flow, so there is nothing to draw
  // yet.
  EXPECT_EQ(engine.drawn_item(), nullptr);
  ASSERT_EQ(engine.flow_items().size(), 1u);
  EXPECT_EQ(engine.flow_items()[0].name, "green");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(engine.seek(1.0f));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(near_colour(draw_at(engine, *context, 1.0f), 0, 255, 0));
  EXPECT_EQ(take_gl_errors(), "");
  engine.stop_loaded_items();
}

}  // namespace
