/*
 * Prepares the ground for the GL effect tests and collects what they cause. SetUp takes the shared
 * GL context, starts the script engine once per program, then makes a work directory with the base
 * vertex shader and opens a file system. Tests write shaders and images into that directory and
 * get assets for them, which the fixture owns until TearDown. Error boxes land in a list through a
 * handler, and pairs of start_capture and end_capture collect what is printed.
 */
#include "gl/effects_test_support.h"

#include <json/reader.h>

#include "assets/texture_asset.h"
#include "resources/error_box.h"
#include "scripting/script_engine.h"
#include "scripting/script_exchange.h"

const char* const base_vertex_shader = R"(#version 420 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour_in;
layout(location = 2) in vec2 uv_in;
out vec2 uv;
out vec3 colour;
void main() {
  uv = uv_in;
  colour = colour_in;
  gl_Position = vec4(position, 1.0);
}
)";

const char* const geometry_vertex_shader = base_vertex_shader;

const char* const colour_fragment_shader = R"(#version 420 core
in vec2 uv;
in vec3 colour;
out vec4 outColor;
void main() { outColor = vec4(colour, 1.0); }
)";

// On bad JSON the test is marked as failed, but the caller still gets a value back.
Json::Value json(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
    ADD_FAILURE() << "bad test JSON: " << errors << "\n" << text;
  return value;
}

namespace {

// The engine lives for the whole test program, like in the player.
bool& engine_ready() {
  static bool ready = false;
  static bool started = false;
  // The engine is initialised on the first call only; if that leaves the flag false, later tests
  // fail in SetUp too.
  if (!started) {
    started = true;
    script_engine_init(ready);
  }
  return ready;
}

}  // namespace

void effects_test::SetUp() {
  std::string reason;
  context = gl_test_context::get(&reason);
  ASSERT_NE(context, nullptr) << reason;
  ASSERT_TRUE(engine_ready());
  script_ready = true;
  // Errors left over from an earlier test are dropped, so they are not blamed on this one.
  take_gl_errors();
  // A layer started on its own (as a test may) leaves its target's viewport.
  glViewport(0, 0, context->width(), context->height());
  clear_window(0.0f, 0.0f, 0.0f);
  work_dir = std::make_unique<scoped_work_dir>();
  write_text_file("data/base3.vs", base_vertex_shader);
  testing::internal::CaptureStdout();
  fs = std::make_unique<demo_filesystem>();
  fs->open();
  testing::internal::GetCapturedStdout();
  set_error_box_handler([this](const std::string& message) { error_boxes.push_back(message); });
  script_vertices.clear();
  script_elements.clear();
  script_geometry_changed = false;
  script_time = 0.0;
}

void effects_test::TearDown() {
  if (capturing) end_capture();
  // The handler points at this fixture, so it is removed before the fixture goes away.
  set_error_box_handler(nullptr);
  assets.clear();
  fs.reset();
  work_dir.reset();
}

void effects_test::write_fragment(const std::string& name, const std::string& body) {
  write_text_file(name, std::string("#version 420 core\nin vec2 uv;\nin vec3 colour;\n"
                                    "out vec4 outColor;\n") + body + "\n");
}

texture_asset* effects_test::add_texture(const std::string& path) {
  assets.push_back(std::make_unique<texture_asset>());
  assets.back()->path = path;
  assets.back()->ref = path;
  return assets.back().get();
}

std::string effects_test::solid_image(const std::string& name, int r, int g, int b) {
  std::vector<std::uint8_t> pixels;
  // Four pixels of the same colour, so nearest and linear sampling agree inside the image.
  for (int i = 0; i < 4; ++i) {
    pixels.push_back(static_cast<std::uint8_t>(r));
    pixels.push_back(static_cast<std::uint8_t>(g));
    pixels.push_back(static_cast<std::uint8_t>(b));
  }
  write_ppm(name, 2, 2, pixels);
  return name;
}

void effects_test::start_capture() {
  testing::internal::CaptureStdout();
  capturing = true;
}

std::string effects_test::end_capture() {
  capturing = false;
  return testing::internal::GetCapturedStdout();
}

void effects_test::expect_no_gl_error(const std::string& step) {
  const std::string errors = take_gl_errors();
  EXPECT_EQ(errors, "") << "GL error after " << step;
}
