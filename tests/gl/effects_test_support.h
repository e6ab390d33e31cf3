#pragma once
// Common ground of the effect tests: the GL context, the script engine, the
// recorded error box messages and a working directory holding the shaders.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "assets/texture_asset.h"
#include "gl/gl_test_context.h"
#include "resources/demo_filesystem.h"

// The default vertex shader of the single-shader effect: passes the texture
// coordinates and the colour on.
extern const char* const base_vertex_shader;
// A geometry vertex shader with the same outputs.
extern const char* const geometry_vertex_shader;
// A fragment shader drawing the vertex colour.
extern const char* const colour_fragment_shader;

// Parses JSON text (the tests write their entries as text).
Json::Value json(const std::string& text);

class effects_test : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a fragment shader with the usual header ("#version 420 core",
  // the inputs uv and colour, the output outColor) around `body`.
  static void write_fragment(const std::string& name, const std::string& body);
  // A texture asset for the image file `path` (not loaded).
  texture_asset* add_texture(const std::string& path);
  // An image of one colour, 2x2 pixels, written as PPM.
  std::string solid_image(const std::string& name, int r, int g, int b);

  void start_capture();
  std::string end_capture();
  // Fails the test when GL reports an error; `step` names the operation.
  void expect_no_gl_error(const std::string& step);

  gl_test_context* context = nullptr;
  std::unique_ptr<scoped_work_dir> work_dir;
  std::unique_ptr<demo_filesystem> fs;
  std::vector<std::unique_ptr<texture_asset>> assets;
  std::vector<std::string> error_boxes;
  bool script_ready = false;
  bool capturing = false;
};
