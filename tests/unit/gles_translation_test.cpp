// Shaders made GLSL ES 3.00 for WebGL 2: the web player's textual rewrite
// (shared with export-web) and the translation through SPIR-V with Debian's
// glslangValidator and spirv-cross, which must keep the names and sampler
// units the engine relies on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "effects/gles_rewrite.h"
#include "gles/webgl_shader.h"

namespace {

TEST(gles_rewrite, rewrites_a_desktop_text_and_leaves_a_translated_one_its_version) {
  struct rewrite_case {
    const char* source;
    const char* expected;
  };
  const rewrite_case cases[] = {
      {"#version 420 core\nlayout(binding = 2) uniform sampler2D logo;\nvoid main() {}\n",
       "#version 300 es\nprecision highp float; precision highp int; precision highp sampler2D;\n"
       "#line 2\nuniform sampler2D logo;\nvoid main() {}\n"},
      // What export-web ships: only its bindings are taken out.
      {"#version 300 es\nprecision mediump float;\nlayout(binding = 3) uniform highp sampler2D t;\n",
       "#version 300 es\nprecision mediump float;\nuniform highp sampler2D t;\n"},
  };
  for (const rewrite_case& c : cases) {
    EXPECT_EQ(gles_text(c.source), c.expected);
    // Text that has already been rewritten may pass through again, so a second pass must not add
    // another header.
    EXPECT_EQ(gles_text(gles_text(c.source)), c.expected);  // the rewrite of a rewrite is itself
  }
}

TEST(gles_rewrite, bindings_are_read_and_written_back_with_or_without_a_precision) {
  const std::string desktop =
      "layout(binding = 1) uniform sampler2D a;\nlayout(binding=4) uniform highp sampler2D b;\n";
  // The result keeps the order of the declarations and accepts blanks around the equals sign or
  // none, with or without a precision word.
  const std::vector<sampler_binding> bindings = sampler_bindings(desktop);
  ASSERT_EQ(bindings.size(), 2u);
  EXPECT_EQ(bindings[0].name, "a");
  EXPECT_EQ(bindings[0].unit, 1);
  EXPECT_EQ(bindings[1].name, "b");
  EXPECT_EQ(bindings[1].unit, 4);
  // Names are matched whole: "ab" gets no binding although it starts with the bound name "a".
  // Indentation and the precision word stay as they were.
  EXPECT_EQ(with_sampler_bindings("uniform highp sampler2D a;\nuniform highp sampler2D ab;\n"
                                  "    uniform sampler2D b;\n",
                                  bindings),
            "layout(binding = 1) uniform highp sampler2D a;\nuniform highp sampler2D ab;\n"
            "    layout(binding = 4) uniform sampler2D b;\n");
}

// One shader, the verdict expected for it and, for a translated one, the declarations that must
// survive.
struct translation_case {
  const char* name;
  shader_stage stage;
  const char* source;
  webgl_shader::outcome outcome;
  // Empty for the shaders that are used as written or refused.
  std::vector<const char*> in_translation;  // lines the translation must hold
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// translation_case. Without it a failing case is printed as raw bytes.
void PrintTo(const translation_case& c, std::ostream* out) { *out << c.name; }

class webgl_translation : public testing::TestWithParam<translation_case> {};

TEST_P(webgl_translation, keeps_names_and_units) {
  const translation_case& c = GetParam();
  webgl_translator translator;
  const webgl_shader shader = translator.check(c.source, c.stage);
  // Stops here on a wrong verdict and prints the translator's reason, since the text checks below
  // mean nothing then.
  ASSERT_EQ(shader.result, c.outcome) << shader.reason;
  for (const char* line : c.in_translation)
    EXPECT_NE(shader.text.find(line), std::string::npos) << line << " in\n" << shader.text;
  if (c.outcome == webgl_shader::outcome::translated) {
    // The web player compiles the rewrite of the translation and sets the
    // units it reads from the text as shipped.
    EXPECT_EQ(gles_text(shader.text).find("layout(binding"), std::string::npos);
    // A translation must itself pass as ES text with nothing left to translate. The second
    // translator is a new one, so the verdict cannot come from anything the first one holds.
    webgl_translator again;
    EXPECT_EQ(again.check(shader.text, c.stage).result, webgl_shader::outcome::as_written);
  }
}

// The first shader multiplies floats by floats and needs just the rewrite. The next two rely on
// int to float conversion (float one = 1, uv * 1), which GLSL ES 3.00 does not have, so they must
// go through the translation. The two sampler units, 3 and 1, are out of order and leave gaps, so
// renumbering them would show.
const translation_case translation_cases[] = {
    {"already_es_after_the_rewrite", shader_stage::fragment,
     "#version 420 core\nlayout(binding = 0) uniform sampler2D t;\nuniform float iTime;\n"
     "in vec2 v_uv;\nout vec4 outColor;\n"
     "void main() { outColor = texture(t, v_uv) * iTime; }\n",
     webgl_shader::outcome::as_written, {}},
    {"implicit_conversions_and_two_units", shader_stage::fragment,
     "#version 420 core\nlayout(binding = 3) uniform sampler2D logo;\n"
     "layout(binding = 1) uniform sampler2D iSpectrum;\nuniform float iTime;\nuniform vec2 iRes;\n"
     "uniform float pulse_beat;\nin vec2 v_uv;\nout vec4 outColor;\n"
     "void main() { float one = 1; outColor = texture(logo, v_uv) * one + "
     "texture(iSpectrum, gl_FragCoord.xy / iRes) * iTime * pulse_beat * 2; }\n",
     webgl_shader::outcome::translated,
     {"#version 300 es\n", "layout(binding = 3) uniform highp sampler2D logo;",
      "layout(binding = 1) uniform highp sampler2D iSpectrum;", "uniform highp float iTime;",
      "uniform highp vec2 iRes;", "uniform highp float pulse_beat;", "out highp vec4 outColor;",
      "in highp vec2 v_uv;"}},
    {"vertex_shader_with_implicit_conversions", shader_stage::vertex,
     "#version 420 core\nlayout(location = 0) in vec3 position;\nlayout(location = 2) in vec2 uv;\n"
     "out vec2 v_uv;\nvoid main() { gl_Position = vec4(position, 1); v_uv = uv * 1; }\n",
     webgl_shader::outcome::translated,
     {"layout(location = 0) in vec3 position;", "layout(location = 2) in vec2 uv;",
      "out vec2 v_uv;"}},
    {"double_is_refused", shader_stage::fragment,
     "#version 420 core\nout vec4 outColor;\nvoid main() {\n  double d = 1.0;\n"
     "  outColor = vec4(float(d));\n}\n",
     webgl_shader::outcome::refused, {}},
};

INSTANTIATE_TEST_SUITE_P(shaders, webgl_translation, testing::ValuesIn(translation_cases),
                         [](const testing::TestParamInfo<translation_case>& info) {
                           // The name becomes part of the test's name, so each has to be unique
                           // and made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(webgl_translation_refusal, says_where_and_why) {
  webgl_translator translator;
  const webgl_shader shader = translator.check(
      "#version 420 core\nout vec4 outColor;\nvoid main() {\n  double d = 1.0;\n"
      "  outColor = vec4(float(d));\n}\n",
      shader_stage::fragment);
  ASSERT_EQ(shader.problems.size(), 1u);
  EXPECT_EQ(shader.problems[0].line, 4);
  EXPECT_EQ(shader.problems[0].message,
            "not GLSL ES 3.00 for WebGL 2: 'double' : Reserved word. (no translation: FP64 not "
            "supported in ES profile.)");
}

TEST(webgl_translation_refusal, missing_tools_are_named) {
  const char* path = std::getenv("PATH");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = path != nullptr ? path : "";
  // Changed before the translator is constructed, so the tools are not found whether they are
  // looked up in the constructor or in check.
  setenv("PATH", "/nonexistent", 1);
  webgl_translator translator;
  const webgl_shader shader = translator.check("#version 420 core\nvoid main() {}\n", shader_stage::fragment);
  // Put back before the checks, so the tests that follow find the tools again even if a check here
  // fails.
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(shader.result, webgl_shader::outcome::no_tools);
  EXPECT_EQ(shader.reason,
            "glslangValidator is not installed (Debian packages glslang-tools and spirv-cross): the "
            "shaders cannot be checked for WebGL 2");
}

}  // namespace
