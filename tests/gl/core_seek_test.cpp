// Seeking the engine's time line on a real GL context: after seek(t) the
// lists hold what playing up to t would have left, the drawn item is loaded
// and started, and seeking back brings ended items back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/demo_engine.h"
#include "gl/gl_test_context.h"

namespace {

// Seeks one engine to a series of times, forward and then back, and compares its active and
// pending lists with a table. Each effect fills the window with its own colour, so one pixel tells
// which item was drawn. The lists are checked after the seek and before the frame, because the
// frame's end removes items that are over. The same engine serves the whole table, so each seek
// starts from what the case before left behind.
const char* const vertex_shader =
    "#version 420 core\nlayout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = vec4(position, 1.0); }\n";

std::string solid_shader(const char* colour) {
  return std::string("#version 420 core\nout vec4 outColor;\nvoid main() { outColor = vec4(") +
         colour + ", 1.0); }\n";
}

// The name also picks the shader file: "red" gives data/red.fs. std::to_string writes six
// decimals, so 2 becomes 2.000000, still a valid JSON number.
std::string entry(const char* name, double start, double end) {
  return std::string("{ \"effect\": \"single_shader\", \"effectName\": \"") + name +
         "\", \"src\": \"data/" + name + ".fs\", \"start\": " + std::to_string(start) +
         ", \"end\": " + std::to_string(end) + " }";
}

// Keeps the order of the list, so comparing the names checks the order too.
std::vector<std::string> names(const std::vector<flow_item>& items) {
  std::vector<std::string> result;
  for (const flow_item& item : items) result.push_back(item.name);
  return result;
}

TEST(engine_seek, rebuilds_the_time_line_for_any_time_forward_and_back) {
  std::string error;
  gl_test_context* context = gl_test_context::get(&error);
  ASSERT_NE(context, nullptr) << error;
  scoped_work_dir work;
  write_text_file("data/base3.vs", vertex_shader);
  write_text_file("data/red.fs", solid_shader("1.0, 0.0, 0.0"));
  write_text_file("data/green.fs", solid_shader("0.0, 1.0, 0.0"));
  write_text_file("data/blue.fs", solid_shader("0.0, 0.0, 1.0"));
  write_text_file("data/white.fs", solid_shader("1.0, 1.0, 1.0"));
  // "white" is written after "green" but starts before it.
  write_text_file("data/demo.json",
                  "{ \"configuration\": { \"preLoadAll\": false }, \"assets\": {}, \"flow\": [ " +
                      entry("red", 0, 10) + ", " + entry("green", 5, 15) + ", " +
                      entry("white", 2, 3) + ", " + entry("blue", 12, 20) + " ] }");

  demo_engine engine;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(engine.load_description(engine.filesystem));
  testing::internal::GetCapturedStdout();
  engine.adopt_window(context->window(), context->width(), context->height());

  struct seek_case {
    float time;
    std::vector<std::string> active;
    std::vector<std::string> pending;
    rgb_pixel drawn;
  };
  // Pending items stay in written order, not start order: at 0 "green" (5) stands before "white"
  // (2). At 13 "red" ended at 10 and "white" at 3, which leaves "green" (5 to 15) in front of
  // "blue" (12 to 20), so green is drawn.
  const std::vector<seek_case> cases = {
      {0.0f, {"red"}, {"green", "white", "blue"}, {255, 0, 0}},
      {2.5f, {"red", "white"}, {"green", "blue"}, {255, 0, 0}},
      {6.0f, {"red", "green"}, {"blue"}, {255, 0, 0}},
      // An item whose end equals the time is still drawn in that frame.
      {10.0f, {"red", "green"}, {"blue"}, {255, 0, 0}},
      {13.0f, {"green", "blue"}, {}, {0, 255, 0}},
      {16.0f, {"blue"}, {}, {0, 0, 255}},
      {25.0f, {}, {}, {0, 0, 0}},
      // Back again: ended items return from the parsed flow.
      {2.0f, {"red", "white"}, {"green", "blue"}, {255, 0, 0}},
      {11.0f, {"green"}, {"blue"}, {0, 255, 0}},
  };
  for (const seek_case& c : cases) {
    SCOPED_TRACE(c.time);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(engine.seek(c.time));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(names(engine.active_items), c.active);
    EXPECT_EQ(names(engine.pending_items), c.pending);
    if (!c.active.empty()) {
      EXPECT_TRUE(engine.active_items.front().is_loaded());
      EXPECT_TRUE(engine.active_items.front().started);
      EXPECT_NE(printed.find("- adding effect: " + c.active.front() + ";"), std::string::npos)
          << printed;
    }
    // Starts at 1 to pass over the drawn item in front; with an empty list the loop does not run.
    for (std::size_t i = 1; i < engine.active_items.size(); ++i) {
      EXPECT_FALSE(engine.active_items[i].is_loaded()) << "only the drawn item is loaded";
    }
    // Black is also the colour expected at 25, where no item is left to cover it.
    clear_window(0, 0, 0);
    testing::internal::CaptureStdout();
    engine.begin_frame(c.time);
    engine.end_frame(c.time);
    testing::internal::GetCapturedStdout();
    const rgb_pixel pixel = read_pixel(context->width() / 2, context->height() / 2);
    EXPECT_TRUE(near_colour(pixel, c.drawn.r, c.drawn.g, c.drawn.b)) << describe(pixel);
    EXPECT_EQ(take_gl_errors(), "");
  }
  // The last case left "green" and "blue" on the time line, so it is this seek, past the last end
  // at 20, that finishes it.
  engine.seek(100.0f);
  EXPECT_TRUE(engine.time_line_finished());
}

}  // namespace
