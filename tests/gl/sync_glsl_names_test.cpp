// The track names `kestrune check` says no shader can declare, held to a
// real GLSL compiler: each such name fails as `uniform float NAME;` in a
// shader that reads it, and the names it lets pass compile.

#include <string>

#include <gtest/gtest.h>

#include "gl/gl_test_context.h"
#include "sync/glsl_names.h"

namespace {

bool compiles_as_track_uniform(const std::string& name) {
  const std::string source = "#version 420 core\nuniform float " + name +
                             ";\nout vec4 outColor;\nvoid main() { outColor = vec4(" + name + "); }\n";
  const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  glDeleteShader(shader);
  return status != 0;
}

class glsl_names_test : public testing::Test {
protected:
  void SetUp() override {
    std::string error;
    if (gl_test_context::get(&error) == nullptr) GTEST_SKIP() << error;
  }
};

TEST_F(glsl_names_test, every_name_warned_about_fails_to_compile_and_the_others_compile) {
  std::vector<std::string> refused = glsl_words_no_shader_declares();
  refused.insert(refused.end(), {"3d", "0", "gl_x", "gl_Level"});
  for (const std::string& name : refused) {
    EXPECT_NE(undeclarable_glsl_name(name), nullptr) << name;
    EXPECT_FALSE(compiles_as_track_uniform(name)) << name << " compiles, but the check warns about it";
  }
  // Keywords of later GLSL versions and built-in functions' names can be
  // declared in a 4.20 shader.
  for (const std::string name : {"camera_x", "_x", "x_", "buffer", "shared", "sin", "texture", "mainly", "iTime2"}) {
    EXPECT_EQ(undeclarable_glsl_name(name), nullptr) << name;
    EXPECT_TRUE(compiles_as_track_uniform(name)) << name;
  }
}

}  // namespace
