// The time line of the real engine in a real GL context, frame by frame at
// chosen demo times: which entry is activated, drawn and removed at each
// boundary, and what becomes of the items' GL objects on the way.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/demo_engine.h"
#include "effects/drawing_gl_state.h"
#include "effects/single_shader_gl_state.h"
#include "gl/gl_test_context.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

const char* const vertex_shader = R"(#version 420 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour_in;
layout(location = 2) in vec2 uv_in;
void main() { gl_Position = vec4(position, 1.0); }
)";

std::string solid_shader(const char* rgb) {
  return std::string("#version 420 core\nout vec4 outColor;\nvoid main() { outColor = vec4(") +
         rgb + ", 1.0); }\n";
}

std::string entry(const std::string& name, double start, double end, const std::string& src) {
  std::ostringstream text;
  text << R"({ "start": )" << start << R"(, "end": )" << end
       << R"(, "effect": "single_shader", "effectName": ")" << name << R"(", "src": ")" << src
       << R"(" })";
  return text.str();
}

float before(float t) { return std::nextafter(t, -std::numeric_limits<float>::infinity()); }
float after(float t) { return std::nextafter(t, std::numeric_limits<float>::infinity()); }

std::string at(float t) {
  std::ostringstream text;
  text << static_cast<double>(t);
  return text.str();
}

// Every GL name an effect holds.
struct gl_names {
  GLuint vertex_array, vertex_buffer, element_buffer, program, vertex_shader, fragment_shader;
};

gl_names names_of(const drawing_gl_state& gl) {
  return {gl.vertex_array, gl.vertex_buffer, gl.element_buffer,
          gl.program,      gl.vertex_shader, gl.fragment_shader};
}

// Which of the names still denote live GL objects, for the failure message.
// A deleted program stays alive while it is current (and its shaders with
// it), so the program in use is let go first.
std::string live_objects(const gl_names& n) {
  glUseProgram(0);
  std::string live;
  if (n.vertex_array != 0 && glIsVertexArray(n.vertex_array)) live += " vertex array";
  if (n.vertex_buffer != 0 && glIsBuffer(n.vertex_buffer)) live += " vertex buffer";
  if (n.element_buffer != 0 && glIsBuffer(n.element_buffer)) live += " element buffer";
  if (n.program != 0 && glIsProgram(n.program)) live += " program";
  if (n.vertex_shader != 0 && glIsShader(n.vertex_shader)) live += " vertex shader";
  if (n.fragment_shader != 0 && glIsShader(n.fragment_shader)) live += " fragment shader";
  return live;
}

class time_line_test : public testing::Test {
protected:
  void SetUp() override {
    std::string error;
    context = gl_test_context::get(&error);
    if (context == nullptr) GTEST_SKIP() << error;
    glfwSetWindowShouldClose(context->window(), GLFW_FALSE);
    write_text_file("data/base3.vs", vertex_shader);
    write_text_file("data/red.fs", solid_shader("1.0, 0.0, 0.0"));
    write_text_file("data/green.fs", solid_shader("0.0, 1.0, 0.0"));
    write_text_file("data/white.fs", solid_shader("1.0, 1.0, 1.0"));
    write_text_file("data/yellow.fs", solid_shader("1.0, 1.0, 0.0"));
    write_text_file("data/broken.fs", "#version 420 core\nthis is not glsl\n");
    ASSERT_EQ(std::system("sox -q -n -r 8000 -c 1 data/tone.wav synth 0.1 sine 440"), 0);
    engine.set_message_sink([this](const std::string& message) { boxes.push_back(message); });
  }

  void TearDown() override {
    if (context == nullptr) return;
    engine.shutdown();
    glfwSetWindowShouldClose(context->window(), GLFW_FALSE);
  }

  // Loads the demo with these flow entries into the test's window.
  void load(const std::vector<std::string>& entries, bool preload) {
    std::string flow;
    for (const std::string& e : entries) flow += (flow.empty() ? "" : ",\n") + e;
    write_text_file("data/demo.json",
                    std::string(R"({ "configuration": { "defaultMusic": "tone", "preLoadAll": )") +
                        (preload ? "true" : "false") +
                        R"( }, "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ] },
                            "flow": [ )" + flow + " ] }");
    CaptureStdout();
    const bool loaded = engine.load_demo();
    GetCapturedStdout();
    ASSERT_TRUE(loaded);
    engine.adopt_window(context->window(), context->width(), context->height());
    CaptureStdout();
    const bool prepared = engine.prepare_time_line() && engine.start_demo();
    GetCapturedStdout();
    ASSERT_TRUE(prepared);
  }

  // One frame at `t` the way the frame loop runs it; returns the log lines
  // and, through `drawn`, the colour at the centre of the window after the
  // drawing step (the clear colour, blue, when nothing was drawn).
  std::string frame(float t, rgb_pixel& drawn) {
    clear_window(0.0f, 0.0f, 1.0f);
    CaptureStdout();
    demo_engine::frame_driver driver;
    driver.drawn = [&](float) {
      drawn = read_pixel(context->width() / 2, context->height() / 2);
      return true;
    };
    driver.presented = [] { glfwPollEvents(); };
    last_result = engine.frame(t, driver);
    return GetCapturedStdout();
  }

  demo_engine::frame_result last_result = demo_engine::frame_result::shown;

  gl_test_context* context = nullptr;
  scoped_work_dir work_dir;
  demo_engine engine;
  std::vector<std::string> boxes;
};

struct colour {
  const char* name;
  int r, g, b;
};
const colour red{"red", 255, 0, 0};
const colour green{"green", 0, 255, 0};
const colour yellow{"yellow", 255, 255, 0};
const colour nothing{"nothing (the clear colour)", 0, 0, 255};

}  // namespace

// A (0 to 1) is drawn first; B (0.5 to 2) waits behind it; C starts and
// ends at 1.5 while B is drawn, so it is removed without being drawn; D (2
// to 3) is drawn from the frame after B's removal. Activation happens at
// start <= time, removal at end <= time and after the drawing; each
// boundary is taken at one float step before, at, and after it.
TEST_F(time_line_test, activates_draws_and_removes_at_each_boundary) {
  load({entry("A", 0, 1, "data/red.fs"), entry("B", 0.5, 2, "data/green.fs"),
        entry("C", 1.5, 1.5, "data/white.fs"), entry("D", 2, 3, "data/yellow.fs")},
       true);
  const auto adding = [](const char* item, const char* times, float t) {
    return std::string("- adding effect: ") + item + "; start=" + times + " at time: " + at(t) +
           "\n";
  };
  const auto removing = [](const char* item, const char* times) {
    return std::string("- removing effect: ") + item + "; start=" + times + "\n";
  };
  struct step {
    float t;
    colour drawn;
    std::string log;
  };
  const step steps[] = {
      {0.0f, red, adding("A", "0; end=1", 0.0f)},
      {before(0.5f), red, ""},
      {0.5f, red, adding("B", "0.5; end=2", 0.5f)},
      {before(1.0f), red, ""},
      {1.0f, red, removing("A", "0; end=1")},
      {after(1.0f), green, ""},
      {before(1.5f), green, ""},
      {1.5f, green, adding("C", "1.5; end=1.5", 1.5f) + removing("C", "1.5; end=1.5")},
      {before(2.0f), green, ""},
      {2.0f, green, adding("D", "2; end=3", 2.0f) + removing("B", "0.5; end=2")},
      {after(2.0f), yellow, ""},
      {before(3.0f), yellow, ""},
      {3.0f, yellow, removing("D", "2; end=3")},
      {after(3.0f), nothing, ""},
  };
  for (const step& s : steps) {
    SCOPED_TRACE("demo time " + at(s.t) + " (" + std::to_string(s.t) + ")");
    EXPECT_FALSE(glfwWindowShouldClose(context->window()));
    rgb_pixel drawn;
    EXPECT_EQ(frame(s.t, drawn), s.log);
    EXPECT_TRUE(near_colour(drawn, s.drawn.r, s.drawn.g, s.drawn.b, 8))
        << "expected " << s.drawn.name << ", got " << describe(drawn);
  }
  EXPECT_TRUE(engine.time_line_finished());
  EXPECT_EQ(last_result, demo_engine::frame_result::time_line_over)
      << "nothing left: the player closes its window";
  EXPECT_EQ(boxes, std::vector<std::string>{});
}

// Activation moves an item into the active list: its loaded data and GL
// objects go with it, nothing is copied, and at its removal every object
// made for it, at load or at its first upload, is deleted.
TEST_F(time_line_test, activation_moves_items_and_removal_leaves_no_gl_object_behind) {
  load({entry("A", 0, 1, "data/red.fs"), entry("B", 0.5, 2, "data/green.fs")}, true);
  ASSERT_EQ(engine.pending_items.size(), 2u);
  const float* loaded_vertices = engine.pending_items[1].single_shader.vertices.data();
  const gl_names made_at_load = names_of(engine.pending_items[1].single_shader.gl_state());
  ASSERT_NE(made_at_load.vertex_buffer, 0u);

  rgb_pixel drawn;
  frame(0.0f, drawn);
  frame(0.5f, drawn);
  ASSERT_EQ(engine.active_items.size(), 2u);
  EXPECT_EQ(engine.active_items[1].single_shader.vertices.data(), loaded_vertices)
      << "the item was copied, not moved";
  frame(1.0f, drawn);
  frame(1.5f, drawn);  // B drawn: started, its geometry uploaded again
  EXPECT_TRUE(near_colour(drawn, 0, 255, 0, 8)) << describe(drawn);
  const gl_names made_at_start = names_of(engine.active_items[0].single_shader.gl_state());
  frame(2.0f, drawn);
  ASSERT_TRUE(engine.time_line_finished());
  EXPECT_EQ(live_objects(made_at_load), "");
  EXPECT_EQ(live_objects(made_at_start), "");
}

// An item whose load failed is not loaded, but its attempt made GL objects
// all the same; removing it deletes them. The load is retried in every
// frame the item is first, the frame of its removal too: the objects that
// frame's attempt made are the ones that must go.
TEST_F(time_line_test, an_item_removed_after_a_failed_load_releases_that_attempts_objects) {
  load({entry("broken", 0, 1, "data/broken.fs")}, false);
  CaptureStdout();
  engine.begin_frame(1.0f);
  ASSERT_EQ(engine.active_items.size(), 1u);
  ASSERT_FALSE(engine.active_items[0].is_loaded());
  const gl_names attempt = names_of(engine.active_items[0].single_shader.gl_state());
  ASSERT_NE(attempt.vertex_array, 0u);
  ASSERT_NE(live_objects(attempt), "");
  engine.end_frame(1.0f);
  GetCapturedStdout();
  ASSERT_TRUE(engine.active_items.empty());
  EXPECT_EQ(live_objects(attempt), "");
}

// Whatever a library throws inside the run phase (an allocation that cannot
// be met, above all) ends it as a fatal error with its box, not the program.
TEST_F(time_line_test, an_exception_inside_the_run_phase_is_a_fatal_error) {
  load({entry("A", 0, 1, "data/red.fs")}, true);
  engine.clock = []() -> std::int64_t { throw std::bad_alloc(); };
  CaptureStdout();
  bool ran = true;
  EXPECT_NO_THROW(ran = engine.run());
  GetCapturedStdout();
  EXPECT_FALSE(ran);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Fatal error: could not load all flow item required for this demo!"});
}

// run() on a stepped clock: the clock is read once per frame, ESC (here
// handed to the key callback between the swap and the event poll, where
// GLFW delivers it) ends the loop only after the frame's removal pass, and
// other keys, repeats and releases do nothing.
TEST_F(time_line_test, run_finishes_the_frame_in_which_esc_arrives) {
  load({entry("A", 0, 1, "data/red.fs"), entry("B", 0, 600, "data/green.fs")}, true);
  const std::vector<float> frames = {0.0f, 0.5f, 1.0f, 1.5f};
  std::size_t reads = 0;
  engine.clock = [&]() -> std::int64_t {
    // The first reading is the zero point.
    const float t = reads == 0 ? 0.0f : frames.at(reads - 1);
    ++reads;
    return static_cast<std::int64_t>(static_cast<double>(t) * 1e9);
  };
  std::size_t swaps = 0;
  engine.frame_observer = [&] {
    GLFWwindow* window = context->window();
    ++swaps;
    if (swaps == 2) {
      demo_engine::on_key(window, GLFW_KEY_A, 0, GLFW_PRESS, 0);
      demo_engine::on_key(window, GLFW_KEY_ESCAPE, 0, GLFW_REPEAT, 0);
      demo_engine::on_key(window, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    }
    if (swaps == 3) demo_engine::on_key(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
  };
  CaptureStdout();
  const bool ran = engine.run();
  const std::string log = GetCapturedStdout();
  EXPECT_TRUE(ran);
  EXPECT_EQ(reads, 4u) << "the zero point and three frames";
  EXPECT_EQ(swaps, 3u);
  EXPECT_EQ(log,
            "- adding effect: A; start=0; end=1 at time: 0\n"
            "- adding effect: B; start=0; end=600 at time: 0\n"
            "- removing effect: A; start=0; end=1\n");
  EXPECT_EQ(engine.active_items.size(), 1u);
}
