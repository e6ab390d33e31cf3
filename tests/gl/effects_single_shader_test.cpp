// The single-shader effect on a real GL context: what it draws, where its
// textures land, what it prints and what it leaves behind.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/texture_asset.h"
#include "core/flow_item.h"
#include "effects/gl_program.h"
#include "effects/single_shader_gl_state.h"
#include "effects/time_line_item_single_shader.h"
#include "gl/effects_test_support.h"

namespace {

// Fixture for the effect tests. It adds two things to the base fixture: prepare(), which takes an
// effect to the point where render() can be called, and the texture list handed to load(). Tests
// that need a failing load or start call parse(), load() and start() themselves.
class single_shader_test : public effects_test {
protected:
  // Parses, loads and starts an effect for the fragment shader `src`.
  bool prepare(time_line_item_single_shader& effect, const std::string& entry_json) {
    // A failed parse is recorded but does not stop the function, since the fatal assertions of
    // Google Test cannot be used in a function that returns a value.
    EXPECT_TRUE(effect.parse(json(entry_json)));
    if (!effect.load(&owner.textures, *fs, &script_ready, false)) return false;
    expect_no_gl_error("load");
    const bool started = effect.start(context->width(), context->height(), &script_ready);
    expect_no_gl_error("start");
    return started;
  }

  // Its textures are plain pointers to assets that the base fixture owns and frees in TearDown, so
  // nothing here deletes them.
  flow_item owner;
};

TEST_F(single_shader_test, colour_follows_itime_and_ires) {
  write_fragment("data/time.fs", R"(
uniform float iTime;
uniform vec2 iRes;
void main() { outColor = vec4(iTime / 10.0, iRes.x / 256.0, iRes.y / 256.0, 1.0); })");
  time_line_item_single_shader effect;
  ASSERT_TRUE(prepare(effect, R"({"src": "data/time.fs"})"));
  ASSERT_TRUE(effect.render(5.0f, &script_ready));
  expect_no_gl_error("render");
  // The shader divides by 256 and an 8-bit channel stores the value times 255, so a width of 128
  // gives 128 * 255 / 256 = 127. This holds up to a size of 256, above which the colour saturates.
  // Red is 5.0 / 10 = 0.5, stored as about 128.
  const int res = context->width() * 255 / 256;
  EXPECT_TRUE(near_colour(read_pixel(10, 10), 128, res, context->height() * 255 / 256))
      << describe(read_pixel(10, 10));
  // A second frame without a new start() must pick up the new time: 2.0 / 10 * 255 = 51.
  ASSERT_TRUE(effect.render(2.0f, &script_ready));
  EXPECT_NEAR(read_pixel(40, 40).r, 51, 2);
  EXPECT_TRUE(effect.stop());
  expect_no_gl_error("stop");
}

TEST_F(single_shader_test, missing_uniforms_and_missing_src) {
  write_fragment("data/plain.fs", "void main() { outColor = vec4(0.0, 0.0, 1.0, 1.0); }");
  time_line_item_single_shader effect;
  ASSERT_TRUE(prepare(effect, R"({"src": "data/plain.fs"})"));
  // GL reports -1 for a uniform the program does not have, and setting location -1 is silently
  // ignored, so render() still has to work without an error.
  EXPECT_EQ(effect.gl_state().time_location, -1);
  ASSERT_TRUE(effect.render(1.0f, &script_ready));
  expect_no_gl_error("render");
  EXPECT_TRUE(near_colour(read_pixel(5, 5), 0, 0, 255));
  effect.stop();

  // parse() has to refuse an object without src, a src that is not a string, and entries that are
  // not objects at all. The last two matter because a lookup by key on such values is an error in
  // JsonCpp.
  for (const char* entry : {R"({})", R"({"src": 3})", R"([1, 2])", R"("text")"}) {
    time_line_item_single_shader broken;
    EXPECT_FALSE(broken.parse(json(entry))) << entry;
  }
}

// Images of 1x2 pixels: the top row is the first colour.
TEST_F(single_shader_test, entry_textures_on_units_with_top_row_at_top) {
  // Six bytes per image: three for the top pixel, which has the colour, and three for the bottom
  // pixel, which is black. A flipped upload would therefore show black where a colour is expected.
  const std::vector<std::vector<std::uint8_t>> images = {
      {255, 0, 0, 0, 0, 0}, {0, 255, 0, 0, 0, 0}, {0, 0, 255, 0, 0, 0}};
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::string name = "tex" + std::to_string(i) + ".ppm";
    write_ppm(name, 1, 2, images[i]);
    owner.textures.push_back(add_texture(name));
  }
  write_fragment("data/three.fs", R"(
layout(binding = 0) uniform sampler2D t0;
layout(binding = 1) uniform sampler2D t1;
layout(binding = 2) uniform sampler2D t2;
void main() {
  vec3 c = uv.x < 0.33 ? texture(t0, uv).rgb : (uv.x < 0.66 ? texture(t1, uv).rgb : texture(t2, uv).rgb);
  outColor = vec4(c, 1.0);
})");
  time_line_item_single_shader effect;
  // Nearest sampling keeps the two rows from mixing, so the pixels near the edges have pure
  // colours.
  ASSERT_TRUE(prepare(effect, R"({"src": "data/three.fs", "filtering": false})"));
  EXPECT_EQ(effect.gl_state().texture_count, 3);
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  expect_no_gl_error("render");
  const int w = context->width();
  const int h = context->height();
  // The columns w / 6, w / 2 and w * 5 / 6 are the middles of the three bands the shader draws,
  // away from the borders at 0.33 and 0.66. Row 2 must show the top image row and row h - 3 the
  // black one.
  EXPECT_TRUE(near_colour(read_pixel(w / 6, 2), 255, 0, 0)) << describe(read_pixel(w / 6, 2));
  EXPECT_TRUE(near_colour(read_pixel(w / 2, 2), 0, 255, 0)) << describe(read_pixel(w / 2, 2));
  EXPECT_TRUE(near_colour(read_pixel(w * 5 / 6, 2), 0, 0, 255));
  EXPECT_TRUE(near_colour(read_pixel(w / 6, h - 3), 0, 0, 0)) << describe(read_pixel(w / 6, h - 3));
  // GL_TEXTURE_BINDING_2D reports the binding of the active unit, so the loop selects a unit
  // before it asks. The bindings must still be in place after render().
  for (int unit = 0; unit < 3; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), effect.gl_state().textures[unit]);
  }
  effect.stop();
  expect_no_gl_error("stop");
}

TEST_F(single_shader_test, only_sixteen_textures_are_used) {
  // Image i has red i * 10, so the colour tells which image is on a unit: the sixteenth, i = 15,
  // has red 150 and the seventeenth would give 160.
  for (int i = 0; i < 17; ++i)
    owner.textures.push_back(add_texture(solid_image("t" + std::to_string(i) + ".ppm", i * 10, 100, 0)));
  write_fragment("data/last.fs", R"(
layout(binding = 15) uniform sampler2D last;
void main() { outColor = vec4(texture(last, uv).rgb, 1.0); })");
  time_line_item_single_shader effect;
  ASSERT_TRUE(prepare(effect, R"({"src": "data/last.fs"})"));
  EXPECT_EQ(effect.gl_state().texture_count, 16);
  // The seventeenth asset, index 16, must be left untouched rather than loaded and then dropped.
  EXPECT_FALSE(owner.textures[16]->loaded);
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  EXPECT_TRUE(near_colour(read_pixel(8, 8), 150, 100, 0)) << describe(read_pixel(8, 8));
  effect.stop();
  expect_no_gl_error("stop");
}

// A black and a white texel side by side: halfway across the screen linear
// sampling mixes them, nearest sampling picks one.
TEST_F(single_shader_test, nearest_against_linear_filtering) {
  write_ppm("bw.ppm", 2, 1, {0, 0, 0, 255, 255, 255});
  owner.textures.push_back(add_texture("bw.ppm"));
  write_fragment("data/bw.fs", R"(
layout(binding = 0) uniform sampler2D t;
void main() { outColor = vec4(texture(t, uv).rgb, 1.0); })");
  // The centre of this pixel lies half a pixel left of the middle, so nearest sampling gets the
  // black texel. Linear sampling mixes by 0.5 - 1 / width: at a width of 256 that gives about
  // 126.5, inside the range 100 to 150.
  const int x = context->width() / 2 - 1;
  struct filter_case {
    const char* entry;
    int low;
    int high;
  };
  const filter_case cases[] = {
      {R"({"src": "data/bw.fs", "filtering": false})", 0, 0},
      {R"({"src": "data/bw.fs", "filtering": true})", 100, 150},
      {R"({"src": "data/bw.fs"})", 100, 150},                  // linear by default
      {R"({"src": "data/bw.fs", "filtering": 0})", 100, 150},  // not a boolean
  };
  for (const filter_case& c : cases) {
    time_line_item_single_shader effect;
    ASSERT_TRUE(prepare(effect, c.entry));
    ASSERT_TRUE(effect.render(0.0f, &script_ready));
    const int value = read_pixel(x, 5).r;
    EXPECT_GE(value, c.low) << c.entry;
    EXPECT_LE(value, c.high) << c.entry;
    effect.stop();
  }
  expect_no_gl_error("stop");
}

// Grey, grey with alpha and RGBA images reach the shader as RGB; an image
// that cannot be decoded leaves its unit empty and nothing fails.
TEST_F(single_shader_test, images_of_every_channel_count) {
  // 40% grey is 0.4 * 255 = 102 and 60% grey is 153. The alpha values must not change the colours
  // the shader reads, so the expected pixels below are the plain RGB values.
  ASSERT_TRUE(run_convert("-size 2x2 xc:'gray(40%)' -type Grayscale grey.png"));
  ASSERT_TRUE(run_convert("-size 2x2 xc:'graya(60%,0.5)' -type GrayscaleAlpha greyalpha.png"));
  ASSERT_TRUE(run_convert("-size 2x2 xc:'rgba(200,100,50,0.3)' PNG32:rgba.png"));
  write_text_file("broken.png", "not an image");
  for (const char* name : {"grey.png", "greyalpha.png", "rgba.png", "broken.png"})
    owner.textures.push_back(add_texture(name));
  // The screen is split into quarters, one per unit. The last one adds 0.5 to blue, so it reads
  // 128 there even when the texture gives nothing, which proves that the quarter was drawn.
  write_fragment("data/four.fs", R"(
layout(binding = 0) uniform sampler2D t0;
layout(binding = 1) uniform sampler2D t1;
layout(binding = 2) uniform sampler2D t2;
layout(binding = 3) uniform sampler2D t3;
void main() {
  vec3 c = uv.x < 0.25 ? texture(t0, uv).rgb : uv.x < 0.5 ? texture(t1, uv).rgb
         : uv.x < 0.75 ? texture(t2, uv).rgb : texture(t3, uv).rgb + vec3(0.0, 0.0, 0.5);
  outColor = vec4(c, 1.0);
})");
  time_line_item_single_shader effect;
  // If the assertion below fails, the test returns with the capture still open; TearDown sees the
  // capturing flag and closes it.
  start_capture();
  ASSERT_TRUE(prepare(effect, R"({"src": "data/four.fs"})"));
  end_capture();
  EXPECT_EQ(owner.textures[0]->channels(), 1);
  EXPECT_EQ(owner.textures[1]->channels(), 2);
  EXPECT_EQ(owner.textures[2]->channels(), 4);
  EXPECT_FALSE(owner.textures[3]->loaded);
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  expect_no_gl_error("render");
  const int w = context->width();
  EXPECT_TRUE(near_colour(read_pixel(w / 8, 5), 102, 102, 102, 4)) << describe(read_pixel(w / 8, 5));
  EXPECT_TRUE(near_colour(read_pixel(w * 3 / 8, 5), 153, 153, 153, 4)) << describe(read_pixel(w * 3 / 8, 5));
  EXPECT_TRUE(near_colour(read_pixel(w * 5 / 8, 5), 200, 100, 50, 4)) << describe(read_pixel(w * 5 / 8, 5));
  // An empty texture samples as black (the blue comes from the shader).
  EXPECT_TRUE(near_colour(read_pixel(w * 7 / 8, 5), 0, 0, 128, 4)) << describe(read_pixel(w * 7 / 8, 5));
  effect.stop();
  expect_no_gl_error("stop");
}

// Every real-world image, sixteen to an effect: each one uploads or leaves
// its unit empty, without a GL error or a read past its pixels.
TEST_F(single_shader_test, real_world_images_upload_or_stay_empty) {
  std::vector<std::string> images;
  for (const char* folder : {"images", "pngsuite"}) {
    for (const auto& file : std::filesystem::directory_iterator(std::string(KESTRUNE_TESTDATA_DIR) + "/" + folder)) {
      if (file.path().extension() != ".md" && file.path().extension() != ".txt") images.push_back(file.path().string());
    }
  }
  // Guards against nearly empty image folders, with which the loop below would pass without
  // testing much.
  ASSERT_GT(images.size(), 100u);
  write_fragment("data/sum.fs", R"(
layout(binding = 0) uniform sampler2D t0;
layout(binding = 15) uniform sampler2D t15;
void main() { outColor = vec4(texture(t0, uv).rgb + texture(t15, uv).rgb, 1.0); })");
  // Sixteen is the number of textures an effect takes, so no image is skipped; the last batch may
  // be shorter.
  for (std::size_t first = 0; first < images.size(); first += 16) {
    owner.textures.clear();
    for (std::size_t i = first; i < images.size() && i < first + 16; ++i) owner.textures.push_back(add_texture(images[i]));
    time_line_item_single_shader effect;
    start_capture();
    ASSERT_TRUE(prepare(effect, R"({"src": "data/sum.fs"})"));
    EXPECT_TRUE(effect.render(0.0f, &script_ready));
    end_capture();
    // The label is the first path of the batch, so a failure may come from any of the up to
    // sixteen images that start there.
    expect_no_gl_error(images[first]);
    effect.stop();
    // The asset objects stay in the fixture until TearDown, so the batch is unloaded here to keep
    // the images from piling up.
    for (texture_asset* asset : owner.textures) asset->unload();
  }
}

TEST_F(single_shader_test, image_beyond_the_texture_limit_is_reported) {
  // The limit depends on the driver, so the test asks for it and makes an image one pixel wider.
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  write_ppm("wide.ppm", max_size + 1, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(max_size + 1) * 3, 200));
  owner.textures.push_back(add_texture("wide.ppm"));
  write_fragment("data/plain.fs", "void main() { outColor = vec4(1.0); }");
  time_line_item_single_shader effect;
  start_capture();
  // prepare() also checks for GL errors, and uploading an image this wide would raise
  // GL_INVALID_VALUE. So the effect has to notice the size before the upload, report it and still
  // load.
  ASSERT_TRUE(prepare(effect, R"({"src": "data/plain.fs"})"));
  const std::string printed = end_capture();
  EXPECT_NE(printed.find("ERROR::TEXTURE:: image exceeds the GL texture size limit: wide.ppm\n"),
            std::string::npos) << printed;
  EXPECT_TRUE(effect.render(0.0f, &script_ready));
  expect_no_gl_error("render");
  effect.stop();
}

TEST_F(single_shader_test, every_frame_starts_from_black) {
  write_fragment("data/half.fs", R"(
void main() { if (uv.x < 0.5) discard; outColor = vec4(1.0, 1.0, 0.0, 1.0); })");
  time_line_item_single_shader effect;
  ASSERT_TRUE(prepare(effect, R"({"src": "data/half.fs"})"));
  // White is painted after start(), so black in the discarded left half can come only from a clear
  // inside render().
  clear_window(1.0f, 1.0f, 1.0f);
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  EXPECT_TRUE(near_colour(read_pixel(2, 2), 0, 0, 0)) << describe(read_pixel(2, 2));
  EXPECT_TRUE(near_colour(read_pixel(context->width() - 2, 2), 255, 255, 0));
  effect.stop();
}

TEST_F(single_shader_test, parse_prints_the_before_render_flag) {
  struct flag_case {
    const char* entry;
    const char* printed;
  };
  // The line appears as soon as triggers is an object, and the flag is 1 only when beforeRender
  // itself is a string. A number there or a script file named in beforeRenderSrc still counts as
  // 0, and a triggers array prints nothing.
  const flag_case cases[] = {
      {R"({"src": "a"})", ""},
      {R"({"src": "a", "triggers": [1]})", ""},
      {R"({"src": "a", "triggers": {}})", "(MULTILAYER)flow::beforeRender 0 \n"},
      {R"({"src": "a", "triggers": {"beforeRender": 5}})", "(MULTILAYER)flow::beforeRender 0 \n"},
      {R"({"src": "a", "triggers": {"beforeRenderSrc": "x.js"}})", "(MULTILAYER)flow::beforeRender 0 \n"},
      {R"({"src": "a", "triggers": {"beforeRender": "print('x');"}})", "(MULTILAYER)flow::beforeRender 1 \n"},
  };
  for (const flag_case& c : cases) {
    time_line_item_single_shader effect;
    start_capture();
    EXPECT_TRUE(effect.parse(json(c.entry)));
    EXPECT_EQ(end_capture(), c.printed) << c.entry;
  }
}

TEST_F(single_shader_test, load_reports_found_scripts_and_merges_files) {
  write_fragment("data/plain.fs", "void main() { outColor = vec4(1.0); }");
  write_text_file("data/start.js", "print('from file');\n");
  time_line_item_single_shader only_before;
  ASSERT_TRUE(only_before.parse(json(R"({"src": "data/plain.fs", "triggers": {"beforeRender": "var b = 1;\n"}})")));
  start_capture();
  ASSERT_TRUE(only_before.load(&owner.textures, *fs, &script_ready, false));
  EXPECT_EQ(end_capture(), "[SCRIPTED EVENT] singleshader::beforeRender = found! \n");
  only_before.stop();

  time_line_item_single_shader effect;
  // Covers the mixes: onLoad is inline only, onStart has inline text and a file, afterRender has a
  // file only, and beforeRender is not a string and must be ignored.
  ASSERT_TRUE(effect.parse(json(R"({"src": "data/plain.fs", "triggers": {
      "onLoad": "print('load');", "onStart": "print('inline');", "onStartSrc": "data/start.js",
      "afterRenderSrc": "data/start.js", "beforeRender": 7}})")));
  start_capture();
  ASSERT_TRUE(effect.load(&owner.textures, *fs, &script_ready, false));
  // The reports come in a fixed order and before the onLoad script runs, whose print is the last
  // line. onStart and afterRender are only announced here.
  EXPECT_EQ(end_capture(),
            "[SCRIPTED EVENT] singleshader::onLoad = found! \n"
            "[SCRIPTED EVENT] singleshader::onStart = found! \n"
            "[SCRIPTED EVENT] singleshader::afterRender = found! \n"
            "Scripting Engine: load\n");
  // The file text is joined to the inline text with a newline. With no inline text the newline
  // stays, which is why afterRender begins with one.
  EXPECT_EQ(effect.triggers.on_start, "print('inline');\nprint('from file');\n");
  EXPECT_EQ(effect.triggers.after_render, "\nprint('from file');\n");
  EXPECT_EQ(effect.triggers.before_render, "");
  start_capture();
  ASSERT_TRUE(effect.start(context->width(), context->height(), &script_ready));
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  EXPECT_EQ(end_capture(), "Scripting Engine: inline\nScripting Engine: from file\n"
                           "Scripting Engine: from file\n");
  expect_no_gl_error("render");
  effect.stop();
  EXPECT_TRUE(error_boxes.empty());
}

// The flow loads an entry again while its load fails: each attempt merges
// the script files once and releases what the attempt before made.
TEST_F(single_shader_test, repeated_load_after_a_failure) {
  write_fragment("data/plain.fs", "void main() { outColor = vec4(1.0); }");
  // This file is merged into onLoad and throws on each run, so the shaders build but load()
  // returns false.
  write_text_file("data/fail.js", "throw 1;\n");
  time_line_item_single_shader effect;
  ASSERT_TRUE(effect.parse(json(R"({"src": "data/plain.fs", "triggers": {"onLoad": "var tries = 1;", "onLoadSrc": "data/fail.js"}})")));
  start_capture();
  EXPECT_FALSE(effect.load(&owner.textures, *fs, &script_ready, false));
  const single_shader_gl_state first = effect.gl_state();
  EXPECT_FALSE(effect.load(&owner.textures, *fs, &script_ready, false));
  end_capture();
  EXPECT_EQ(effect.triggers.on_load, "var tries = 1;\nthrow 1;\n");
  EXPECT_EQ(error_boxes, std::vector<std::string>(2, "SCRIPT GEOMETRY::ONLOAD failed to execute"));
  // GL may hand a freed name out again, so an old name that still exists is a leak only when the
  // effect does not use it now.
  EXPECT_FALSE(glIsProgram(first.program) && first.program != effect.gl_state().program);
  EXPECT_FALSE(glIsVertexArray(first.vertex_array) && first.vertex_array != effect.gl_state().vertex_array);
  EXPECT_TRUE(glIsProgram(effect.gl_state().program));
  effect.stop();
  expect_no_gl_error("stop");
}

TEST_F(single_shader_test, compile_and_link_reports) {
  struct report_case {
    const char* vertex;
    const char* fragment;
    const char* heading;
    shader_failure::stage stage;  // as the author tools are told
    const char* name;
  };
  // The sources here are complete and written with write_text_file, because write_fragment would
  // put its own header in front.
  const std::string bad_fragment = "#version 420 core\nout vec4 outColor;\nvoid main() { oops }\n";
  // The fragment input has no matching vertex output: compiles, does not link.
  const std::string unlinked = "#version 420 core\nin vec4 nowhere;\nout vec4 outColor;\n"
                               "void main() { outColor = nowhere; }\n";
  const report_case cases[] = {
      {"#version 420 core\nvoid main() { nope }\n", colour_fragment_shader,
       "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n", shader_failure::stage::vertex,
       "data/base3.vs"},
      {base_vertex_shader, bad_fragment.c_str(), "ERROR::SHADER_COMPILATION_ERROR in: data/f.fs\n",
       shader_failure::stage::fragment, "data/f.fs"},
      {base_vertex_shader, unlinked.c_str(), "ERROR::PROGRAM_LINKING_ERROR in: data/f.fs\n",
       shader_failure::stage::link, "data/f.fs"},
      {"", colour_fragment_shader, "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n",
       shader_failure::stage::vertex, "data/base3.vs"},
  };
  struct observed_failure {
    shader_failure::stage stage;
    std::string name, text, log;
  };
  std::vector<observed_failure> observed;
  // The callback captures the local vector by reference, so it must not outlive this test.
  set_shader_failure_observer([&observed](const shader_failure& failure) {
    observed.push_back({failure.failed_stage, failure.name, failure.compiled_text, failure.log});
  });
  for (const report_case& c : cases) {
    write_text_file("data/base3.vs", c.vertex);
    write_text_file("data/f.fs", c.fragment);
    time_line_item_single_shader effect;
    ASSERT_TRUE(effect.parse(json(R"({"src": "data/f.fs"})")));
    start_capture();
    EXPECT_FALSE(effect.load(&owner.textures, *fs, &script_ready, false));
    const std::string printed = end_capture();
    EXPECT_EQ(printed.rfind(c.heading, 0), 0u) << printed;
    const std::string separator = "\n -- --------------------------------------------------- -- \n";
    ASSERT_GE(printed.size(), separator.size());
    EXPECT_EQ(printed.substr(printed.size() - separator.size()), separator) << printed;
    EXPECT_GT(printed.size(), std::string(c.heading).size() + separator.size()) << "no log";
    // The search starts at index 1 to skip the ERROR:: of the heading itself, so a second report
    // would be found.
    EXPECT_EQ(printed.find("ERROR::", 1), std::string::npos) << "one report only: " << printed;
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0].stage, c.stage);
    EXPECT_EQ(observed[0].name, c.name);
    // The record carries the source that failed to compile; a link failure comes with empty text.
    EXPECT_EQ(observed[0].text, c.stage == shader_failure::stage::vertex ? c.vertex
                                : c.stage == shader_failure::stage::fragment ? c.fragment : "");
    EXPECT_NE(printed.find(observed[0].log), std::string::npos) << "the printed log";
    observed.clear();
    // Only the headings for a vertex failure contain this text. load() must give up there without
    // leaving a fragment shader behind.
    if (std::string(c.heading).find("of type") != std::string::npos) {
      EXPECT_EQ(effect.gl_state().fragment_shader, 0u);
    }
    expect_no_gl_error("load");
    // The effect stays harmless to drive.
    EXPECT_TRUE(effect.start(context->width(), context->height(), &script_ready));
    EXPECT_TRUE(effect.render(0.0f, &script_ready));
    expect_no_gl_error("render after failed load");
    effect.stop();
    expect_no_gl_error("stop");
  }
  set_shader_failure_observer({});
}

TEST_F(single_shader_test, script_failures_show_the_class_messages) {
  write_fragment("data/red.fs", "void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }");
  struct failure_case {
    const char* trigger;
    const char* message;
  };
  // The message prefix differs: failures in load() and start() say GEOMETRY, those in render() say
  // SINGLE.
  const failure_case cases[] = {
      {"onLoad", "SCRIPT GEOMETRY::ONLOAD failed to execute"},
      {"onStart", "SCRIPT GEOMETRY::ONSTART failed to execute"},
      {"beforeRender", "SCRIPT SINGLE::BEFORERENDER failed to execute"},
      {"afterRender", "SCRIPT SINGLE::AFTERRENDER failed to execute"},
  };
  for (const failure_case& c : cases) {
    error_boxes.clear();
    time_line_item_single_shader effect;
    // Splices the trigger name into the JSON. In the raw string \n stays two characters, and the
    // JSON parser turns them into the newline.
    ASSERT_TRUE(effect.parse(json(std::string(R"({"src": "data/red.fs", "triggers": {")") +
                                  c.trigger + R"(": "throw new Error('no');\n"}})")));
    start_capture();
    // Later steps are skipped once one fails, so a single error box is expected whichever trigger
    // is bad.
    bool ok = effect.load(&owner.textures, *fs, &script_ready, false);
    if (ok) ok = effect.start(context->width(), context->height(), &script_ready);
    // Blue tells the outcomes apart: it survives if render() does nothing, while black would show
    // a clear and red a draw.
    clear_window(0.0f, 0.0f, 1.0f);
    if (ok) ok = effect.render(0.0f, &script_ready);
    end_capture();
    EXPECT_FALSE(ok) << c.trigger;
    ASSERT_EQ(error_boxes.size(), 1u) << c.trigger;
    EXPECT_EQ(error_boxes[0], c.message);
    if (std::string(c.trigger) == "beforeRender") {  // neither cleared nor drawn
      EXPECT_TRUE(near_colour(read_pixel(5, 5), 0, 0, 255)) << describe(read_pixel(5, 5));
    }
    if (std::string(c.trigger) == "afterRender") {  // drawn before the script ran
      EXPECT_TRUE(near_colour(read_pixel(5, 5), 255, 0, 0)) << describe(read_pixel(5, 5));
    }
    expect_no_gl_error(c.trigger);
    effect.stop();
  }
}

TEST_F(single_shader_test, failing_on_start_binds_nothing) {
  write_fragment("data/red.fs", "void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }");
  owner.textures.push_back(add_texture(solid_image("a.ppm", 1, 2, 3)));
  time_line_item_single_shader effect;
  ASSERT_TRUE(effect.parse(json(R"({"src": "data/red.fs", "triggers": {"onStart": "throw 1;\n"}})")));
  start_capture();
  ASSERT_TRUE(effect.load(&owner.textures, *fs, &script_ready, false));
  end_capture();
  // load() may have left bindings behind, so the program and unit 0 are reset to make a bind by
  // start() visible in the queries below.
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_FALSE(effect.start(context->width(), context->height(), &script_ready));
  GLint program = -1;
  GLint texture = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(texture, 0);
  EXPECT_EQ(error_boxes, std::vector<std::string>{"SCRIPT GEOMETRY::ONSTART failed to execute"});
  effect.stop();
}

TEST_F(single_shader_test, scripts_do_not_run_while_the_engine_is_not_ready) {
  write_fragment("data/red.fs", "void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }");
  // With no onLoad and no onStart script the flag makes no difference to load() and start(); the
  // first refusal comes from render(), which needs beforeRender.
  bool not_ready = false;
  time_line_item_single_shader effect;
  ASSERT_TRUE(effect.parse(json(R"({"src": "data/red.fs", "triggers": {"beforeRender": "print('never');\n"}})")));
  start_capture();
  ASSERT_TRUE(effect.load(&owner.textures, *fs, &not_ready, false));
  ASSERT_TRUE(effect.start(context->width(), context->height(), &not_ready));
  EXPECT_FALSE(effect.render(0.0f, &not_ready));
  // A null pointer counts as not ready, and each refused frame raises its own error box, hence two
  // below.
  EXPECT_FALSE(effect.render(0.0f, nullptr));
  EXPECT_EQ(end_capture().find("never"), std::string::npos);
  EXPECT_EQ(error_boxes.size(), 2u);
  effect.stop();
}

// Copies share the GL names of the effect they were made from; stop releases
// every object the effect created and a second stop deletes nothing.
TEST_F(single_shader_test, copies_share_gl_names_and_stop_releases_everything) {
  write_fragment("data/green.fs", "void main() { outColor = vec4(0.0, 1.0, 0.0, 1.0); }");
  owner.textures.push_back(add_texture(solid_image("a.ppm", 10, 20, 30)));
  time_line_item_single_shader original;
  ASSERT_TRUE(original.parse(json(R"({"src": "data/green.fs", "filtering": false})")));
  start_capture();
  ASSERT_TRUE(original.load(&owner.textures, *fs, &script_ready, false));
  end_capture();
  const single_shader_gl_state names = original.gl_state();

  time_line_item_single_shader copy(original);
  EXPECT_EQ(copy.gl_state().program, names.program);
  EXPECT_EQ(copy.gl_state().vertex_array, names.vertex_array);
  EXPECT_EQ(copy.gl_state().textures[0], names.textures[0]);
  // A copy shares the program, vertex array and textures but not the mark that buffers exist,
  // which is why its start() makes buffers of its own. The filter choice is copied too.
  EXPECT_FALSE(copy.gl_state().buffers_created);
  EXPECT_FALSE(copy.gl_state().filtering);

  time_line_item_single_shader assigned;
  assigned = original;
  EXPECT_EQ(assigned.gl_state().program, names.program);
  EXPECT_FALSE(assigned.gl_state().buffers_created);

  ASSERT_TRUE(copy.start(context->width(), context->height(), &script_ready));
  ASSERT_TRUE(copy.render(0.0f, &script_ready));
  EXPECT_TRUE(near_colour(read_pixel(3, 3), 0, 255, 0));
  // The copy made its own buffers; the original still names its own.
  const single_shader_gl_state copy_names = copy.gl_state();
  EXPECT_TRUE(copy.stop());
  expect_no_gl_error("stop");
  glUseProgram(0);  // a program in use is deleted when it stops being used
  EXPECT_FALSE(glIsProgram(names.program));
  EXPECT_FALSE(glIsShader(names.vertex_shader));
  EXPECT_FALSE(glIsShader(names.fragment_shader));
  EXPECT_FALSE(glIsVertexArray(names.vertex_array));
  EXPECT_FALSE(glIsTexture(names.textures[0]));
  EXPECT_FALSE(glIsBuffer(copy_names.vertex_buffer));
  EXPECT_FALSE(glIsBuffer(copy_names.element_buffer));
  EXPECT_EQ(copy.gl_state().program, 0u);
  // The program name is 0 by now, which GL ignores on deletion, so a second call must raise no
  // error.
  EXPECT_TRUE(copy.stop());
  expect_no_gl_error("second stop");
  // The original still names its own buffers; its stop deletes them. (Its
  // other names were released with the copy: GL may complain about those.)
  original.stop();
  EXPECT_FALSE(glIsBuffer(names.vertex_buffer));
  take_gl_errors();
}

TEST_F(single_shader_test, layer_textures_follow_the_entry_textures) {
  for (int i = 0; i < 3; ++i) owner.textures.push_back(add_texture(solid_image("t" + std::to_string(i) + ".ppm", 0, 0, 0)));
  GLuint extra[2] = {};
  glGenTextures(2, extra);
  write_fragment("data/plain.fs", "void main() { outColor = vec4(1.0); }");
  time_line_item_single_shader effect;
  // The entry below has no filtering key, so parse() must leave this setting alone instead of
  // going back to the linear default.
  effect.set_filtering(false);
  ASSERT_TRUE(prepare(effect, R"({"src": "data/plain.fs"})"));
  // The filter set before the load is the one the entry textures got.
  for (int i = 0; i < effect.gl_state().texture_count; ++i) {
    glBindTexture(GL_TEXTURE_2D, effect.gl_state().textures[i]);
    GLint min_filter = 0;
    GLint mag_filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    EXPECT_EQ(min_filter, GL_NEAREST) << "texture " << i;
    EXPECT_EQ(mag_filter, GL_NEAREST) << "texture " << i;
  }
  EXPECT_EQ(effect.gl_state().texture_count, 3);
  effect.clear_layer_textures();
  // Layer textures go to the units after the entry textures: with three entries on units 0 to 2,
  // the two extras belong on units 3 and 4. They are bound at once, since no render() comes before
  // the check.
  EXPECT_TRUE(effect.add_layer_texture(extra[0]));
  EXPECT_TRUE(effect.add_layer_texture(extra[1]));
  for (int k = 0; k < 2; ++k) {
    glActiveTexture(GL_TEXTURE3 + k);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), extra[k]);
  }
  effect.clear_layer_textures();
  EXPECT_TRUE(effect.gl_state().layer_textures.empty());
  effect.stop();
  glDeleteTextures(2, extra);
  expect_no_gl_error("stop");
}

}  // namespace
