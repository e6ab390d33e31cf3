// The multi-layer effect on a real GL context: layers drawn into their own
// targets, composed by the final pass on the units after the entry textures.

#include "core/flow_item.h"
#include "effects/geometry_gl_state.h"
#include "effects/layers_state.h"
#include "effects/single_shader_gl_state.h"
#include "effects/time_line_item_layers.h"
#include "gl/effects_test_support.h"

namespace {

// A layer covering the whole target in one colour.
std::string full_layer(const std::string& fs_src, const std::string& rgb, const std::string& more = "") {
  // The common tail of all four corners; it also closes each vertex object. uv is the same at
  // every corner, so a layer's texture lookups read a single point.
  const std::string c = R"(, "rgb": )" + rgb + R"(, "uv": [0, 0]})";
  // The triangles 0, 1, 2 and 2, 3, 0 form the square. more has to begin with a comma.
  return R"({"vs_src": "data/geo.vs", "fs_src": ")" + fs_src + R"(", "vertices": [)"
         R"({"xyz": [-1, -1, 0])" + c + R"(, {"xyz": [1, -1, 0])" + c +
         R"(, {"xyz": [1, 1, 0])" + c + R"(, {"xyz": [-1, 1, 0])" + c +
         R"(], "elements": [0, 1, 2, 2, 3, 0])" + more + "}";
}

// No test here writes data/ignored.vs: parse demands the final_vs key, but the final pass draws
// with base_vertex_shader.
std::string layers_entry(const std::string& layers, const std::string& more = "") {
  return R"({"final_vs": "data/ignored.vs", "final_fs": "data/final.fs", "layers": [)" + layers + "]" +
         more + "}";
}

// SetUp does not write data/final.fs, so each test that calls load writes its own first.
class layers_test : public effects_test {
protected:
  void SetUp() override {
    effects_test::SetUp();
    write_text_file("data/geo.vs", geometry_vertex_shader);
    write_text_file("data/colour.fs", colour_fragment_shader);
  }

  // Runs parse, load and start with layer targets of the window's size. What the first two print
  // is kept in load_output, and the capture ends before the checks, so their messages do not land
  // in it. load is skipped when parse fails.
  bool prepare(time_line_item_layers& effect, const std::string& entry_json) {
    start_capture();
    const bool parsed = effect.parse(json(entry_json), context->width(), context->height());
    const bool loaded = parsed && effect.load(&owner.textures, *fs, &script_ready);
    load_output = end_capture();
    EXPECT_TRUE(parsed) << load_output;
    if (!loaded) return false;
    expect_no_gl_error("load");
    const bool started = effect.start(context->width(), context->height(), &script_ready);
    expect_no_gl_error("start");
    return started;
  }

  flow_item owner;
  std::string load_output;
};

TEST_F(layers_test, final_pass_reads_layers_after_the_entry_textures) {
  owner.textures.push_back(add_texture(solid_image("t0.ppm", 255, 0, 0)));
  owner.textures.push_back(add_texture(solid_image("t1.ppm", 0, 255, 0)));
  owner.textures.push_back(add_texture(solid_image("t2.ppm", 0, 0, 200)));
  // The second layer shows that layers see the entry textures too.
  write_fragment("data/layer1.fs", R"(
layout(binding = 2) uniform sampler2D t2;
void main() { outColor = vec4(colour.r, colour.g, texture(t2, uv).b, 1.0); })");
  // Five upright strips, one per texture unit: the entry textures on 0 to 2, then the layers on 3
  // and 4 in list order. The code uses uv and outColor without declaring them, so write_fragment
  // has to supply those lines.
  write_fragment("data/final.fs", R"(
layout(binding = 0) uniform sampler2D t0;
layout(binding = 1) uniform sampler2D t1;
layout(binding = 2) uniform sampler2D t2;
layout(binding = 3) uniform sampler2D layer0;
layout(binding = 4) uniform sampler2D layer1;
void main() {
  vec3 c = uv.x < 0.2 ? texture(t0, uv).rgb : uv.x < 0.4 ? texture(t1, uv).rgb
         : uv.x < 0.6 ? texture(t2, uv).rgb : uv.x < 0.8 ? texture(layer0, uv).rgb
         : texture(layer1, uv).rgb;
  outColor = vec4(c, 1.0);
})");
  time_line_item_layers effect;
  ASSERT_TRUE(prepare(effect, layers_entry(full_layer("data/colour.fs", "[1, 1, 0]") + ", " +
                                           full_layer("data/layer1.fs", "[0, 0.5, 1]"))));
  EXPECT_EQ(load_output.rfind("-- Preloading MultiLayer effect\n", 0), 0u) << load_output;
  clear_window(1.0f, 1.0f, 1.0f);
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  expect_no_gl_error("render");
  const int w = context->width();
  // Each x is the middle of one strip. The last strip shows layer1 mixing its sources: red 0 and
  // green 0.5, or 128, from the vertex colour, blue 200 from t2.
  const struct {
    int x;
    int r, g, b;
  } expected[] = {{w / 10, 255, 0, 0}, {w * 3 / 10, 0, 255, 0}, {w / 2, 0, 0, 200},
                  {w * 7 / 10, 255, 255, 0}, {w * 9 / 10, 0, 128, 200}};
  for (const auto& e : expected)
    EXPECT_TRUE(near_colour(read_pixel(e.x, 10), e.r, e.g, e.b)) << e.x << " " << describe(read_pixel(e.x, 10));

  const layers_state& state = effect.state();
  ASSERT_EQ(state.layers.size(), 2u);
  // A reference, so the size check after the second render sees the live list and not a snapshot.
  const single_shader_gl_state& final_gl = state.final_pass.gl_state();
  EXPECT_EQ(final_gl.layer_textures,
            (std::vector<GLuint>{state.layers[0].render_texture(), state.layers[1].render_texture()}));
  EXPECT_TRUE(final_gl.filtering);
  EXPECT_EQ(state.final_pass.src, "data/final.fs");
  EXPECT_EQ(state.final_pass.vertex_source, base_vertex_shader);  // "final_vs" never reaches GL
  // A second frame binds the same textures again, not more of them.
  ASSERT_TRUE(effect.render(0.1f, &script_ready));
  EXPECT_EQ(final_gl.layer_textures.size(), 2u);
  EXPECT_TRUE(effect.stop());
  expect_no_gl_error("stop");
}

// The layer's script clears the layer's target: what the first frame drew
// there is gone in the second, while the window shows the final pass.
TEST_F(layers_test, clear_screen_in_a_layer_clears_its_target) {
  // The added half blue proves that the final pass drew: a red layer gives 255, 0, 128, a cleared
  // one 0, 0, 128 and not plain black.
  write_fragment("data/final.fs", R"(
layout(binding = 0) uniform sampler2D layer0;
void main() { outColor = vec4(texture(layer0, uv).rgb + vec3(0.0, 0.0, 0.5), 1.0); })");
  // layer_frames is undefined on the first run, and the layer draws normally. On the next run the
  // layer clears and takes empty geometry, so its target holds only what clearScreen left.
  const std::string script =
      R"(, "triggers": {"beforeRender": "if (typeof layer_frames === 'undefined') { layer_frames = 0; } else )"
      R"({ clearScreen(); setGeometry({vertices: [], elements: []}); }\n"})";
  time_line_item_layers effect;
  ASSERT_TRUE(prepare(effect, layers_entry(full_layer("data/colour.fs", "[1, 0, 0]", script))));
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  EXPECT_TRUE(near_colour(read_pixel(5, 5), 255, 0, 128)) << describe(read_pixel(5, 5));
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  EXPECT_TRUE(near_colour(read_pixel(5, 5), 0, 0, 128)) << describe(read_pixel(5, 5));
  expect_no_gl_error("render");
  effect.stop();
}

// The layer's target has the description's size, the frame may have any
// other: the layer draws over its whole target with the target's viewport
// and "iRes", the final pass shows it scaled over the whole frame, and the
// frame's viewport is in force again afterwards.
TEST_F(layers_test, a_layer_draws_at_its_targets_size_whatever_the_frames) {
  // Quadrants and a left quarter by the layer's own pixel positions.
  write_fragment("data/place.fs", R"(
uniform vec2 iRes;
void main() {
  vec2 p = gl_FragCoord.xy / iRes;
  outColor = vec4(p.x < 0.5 ? 1.0 : 0.0, p.y < 0.5 ? 1.0 : 0.0, p.x < 0.25 ? 1.0 : 0.0, 1.0);
})");
  write_fragment("data/final.fs", R"(
layout(binding = 0) uniform sampler2D layer0;
void main() { outColor = vec4(texture(layer0, uv).rgb, 1.0); })");
  // Square, wide and tall sizes, so swapped or left-over dimensions would shift the pattern.
  const struct {
    int width, height;
  } targets[] = {{32, 32}, {128, 96}, {64, 64}, {20, 100}};
  const int w = context->width();
  const int h = context->height();
  for (const auto& target : targets) {
    SCOPED_TRACE(std::to_string(target.width) + "x" + std::to_string(target.height));
    time_line_item_layers effect;
    start_capture();
    ASSERT_TRUE(effect.parse(json(layers_entry(full_layer("data/place.fs", "[1, 1, 1]"))), target.width,
                             target.height));
    ASSERT_TRUE(effect.load(&owner.textures, *fs, &script_ready));
    end_capture();
    // start gets the frame's size; the layer has to use the target's size from parse instead.
    ASSERT_TRUE(effect.start(w, h, &script_ready));
    // Set outright, so the viewport read back after render has a known value to match.
    glViewport(0, 0, w, h);
    clear_window(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(effect.render(0.0f, &script_ready));
    expect_no_gl_error("render");
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, w, h}));
    // The final pass's v runs down the frame, the target's rows up.
    for (int i = 0; i < 8; ++i) {
      // Samples sit at the centres of an 8 by 8 grid, at least 1/16 of the frame away from the
      // pattern's edges at 0.25 and 0.5, where scaling may blend colours. For example i = 1 is x =
      // 0.1875 with red and blue full, and i = 2 is 0.3125, where blue is gone.
      for (int j = 0; j < 8; ++j) {
        const float x = (static_cast<float>(i) + 0.5f) / 8.0f;
        const float y = (static_cast<float>(j) + 0.5f) / 8.0f;
        const rgb_pixel seen = read_pixel(static_cast<int>(x * static_cast<float>(w)),
                                          static_cast<int>(y * static_cast<float>(h)));
        EXPECT_TRUE(near_colour(seen, x < 0.5f ? 255 : 0, y < 0.5f ? 255 : 0, x < 0.25f ? 255 : 0))
            << "at " << x << ", " << y << ": " << describe(seen);
      }
    }
    effect.stop();
  }
}

TEST_F(layers_test, empty_targets_are_reported_and_the_final_pass_still_draws) {
  // Adds the layer to a fixed colour, which is 51, 102, 153 in bytes. The window must show just
  // that, so a layer without a usable target contributes no red, green or blue.
  write_fragment("data/final.fs", R"(
layout(binding = 0) uniform sampler2D layer0;
void main() { outColor = vec4(0.2, 0.4, 0.6, 1.0) + texture(layer0, uv); })");
  time_line_item_layers effect;
  start_capture();
  // A 0 x 0 target leaves each framebuffer incomplete, which gives one error line per layer. load
  // still returns true, and start and render go on.
  ASSERT_TRUE(effect.parse(json(layers_entry(full_layer("data/colour.fs", "[1, 0, 0]") + ", " +
                                             full_layer("data/colour.fs", "[0, 1, 0]"))), 0, 0));
  ASSERT_TRUE(effect.load(&owner.textures, *fs, &script_ready));
  EXPECT_EQ(end_capture(), "-- Preloading MultiLayer effect\n"
                           "ERROR::FRAMEBUFFER:: Framebuffer is not complete!\n"
                           "ERROR::FRAMEBUFFER:: Framebuffer is not complete!\n");
  expect_no_gl_error("load");
  ASSERT_TRUE(effect.start(context->width(), context->height(), &script_ready));
  clear_window(1.0f, 1.0f, 1.0f);
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  expect_no_gl_error("render");
  EXPECT_TRUE(near_colour(read_pixel(20, 20), 51, 102, 153)) << describe(read_pixel(20, 20));
  effect.stop();
  expect_no_gl_error("stop");
}

TEST_F(layers_test, parse_requires_its_keys_and_sound_layers) {
  const std::string good = full_layer("data/colour.fs", "[1, 0, 0]");
  struct parse_case {
    std::string entry;
    bool result;
    // How many layers remain in the state, also after a failed parse.
    std::size_t layers;
    const char* printed;
  };
  const char* preloading = "-- Preloading MultiLayer effect\n";
  const char* broken = "-- Preloading MultiLayer effect\n-- error: broken layer\n";
  // An empty layer list is fine. A bad layer fails the parse with the broken message, and the
  // sound ones before it stay: good followed by 5 leaves 1. A missing or mistyped key, or a root
  // that is no object, fails without that message.
  const parse_case cases[] = {
      {layers_entry(""), true, 0, preloading},
      {layers_entry(good + ", " + good), true, 2, preloading},
      {layers_entry(good + R"(, {"vs_src": "a"})"), false, 1, broken},
      {layers_entry(good + ", 5"), false, 1, broken},
      {layers_entry(R"([])"), false, 0, broken},
      {R"({"final_vs": "a", "final_fs": "b"})", false, 0, preloading},
      {R"({"final_vs": "a", "final_fs": "b", "layers": {}})", false, 0, preloading},
      {R"({"final_fs": "b", "layers": []})", false, 0, preloading},
      {R"({"final_vs": "a", "final_fs": 1, "layers": []})", false, 0, preloading},
      {R"([])", false, 0, preloading},
  };
  for (const parse_case& c : cases) {
    time_line_item_layers effect;
    start_capture();
    EXPECT_EQ(effect.parse(json(c.entry), 8, 8), c.result) << c.entry;
    EXPECT_EQ(end_capture(), c.printed) << c.entry;
    EXPECT_EQ(effect.state().layers.size(), c.layers) << c.entry;
  }

  time_line_item_layers effect;
  start_capture();
  ASSERT_TRUE(effect.parse(json(layers_entry(good, R"(, "filtering": false, "triggers": {"onStart": "x"})")), 8, 4));
  end_capture();
  EXPECT_FALSE(effect.state().filtering);
  EXPECT_EQ(effect.triggers.on_start, "x");
  EXPECT_EQ(effect.state().layers[0].gl_state().target_width, 8);
  EXPECT_EQ(effect.state().layers[0].gl_state().target_height, 4);
  // Before load these fields hold the paths from the entry; after it, vertex_source holds shader
  // text, as the first test checks.
  EXPECT_EQ(effect.state().final_pass.vertex_source, "data/ignored.vs");
  EXPECT_EQ(effect.state().final_pass.fragment_source, "data/final.fs");
}

TEST_F(layers_test, final_pass_only_and_its_filtering) {
  // One black and one white texel side by side make the filtering visible at the middle of the
  // window.
  write_ppm("bw.ppm", 2, 1, {0, 0, 0, 255, 255, 255});
  owner.textures.push_back(add_texture("bw.ppm"));
  write_fragment("data/final.fs", R"(
layout(binding = 0) uniform sampler2D t;
void main() { outColor = vec4(texture(t, uv).rgb, 1.0); })");
  for (const char* filtering : {"", R"(, "filtering": false)"}) {
    time_line_item_layers effect;
    ASSERT_TRUE(prepare(effect, layers_entry("", filtering)));
    ASSERT_TRUE(effect.render(0.0f, &script_ready));
    expect_no_gl_error("render");
    EXPECT_TRUE(effect.state().final_pass.gl_state().layer_textures.empty());
    // Just left of the middle. When blended, white has a share of 0.5 - 1/w, about 123 of 255 for
    // w = 64. With the nearest texel the pixel still belongs to the black half and reads 0.
    const int value = read_pixel(context->width() / 2 - 1, 5).r;
    if (*filtering == '\0') {
      EXPECT_GT(value, 100);
    } else {
      EXPECT_EQ(value, 0);
    }
    effect.stop();
  }
}

TEST_F(layers_test, script_failures_show_the_multilayer_messages) {
  // Red against the blue that the window is cleared to shows whether the final pass ran.
  write_fragment("data/final.fs", "void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }");
  struct failure_case {
    const char* trigger;
    const char* message;
  };
  // The entry has no layers, so these are the effect's own triggers and not those of a layer.
  const failure_case cases[] = {
      {"onLoad", "SCRIPT MULTILAYERED::ONLOAD failed to execute"},
      {"onStart", "SCRIPT MULTILAYERED::ONSTART failed to execute"},
      {"beforeRender", "SCRIPT MULTILAYERED::BEFORERENDER failed to execute"},
      {"afterRender", "SCRIPT MULTILAYERED::AFTERRENDER failed to execute"},
  };
  for (const failure_case& c : cases) {
    error_boxes.clear();
    time_line_item_layers effect;
    start_capture();
    ASSERT_TRUE(effect.parse(json(layers_entry("", std::string(R"(, "triggers": {")") + c.trigger +
                                                       R"(": "throw 2;\n"})")), 8, 8));
    end_capture();
    // A failure skips the later stages, so exactly one box is expected.
    bool ok = effect.load(&owner.textures, *fs, &script_ready);
    if (ok) ok = effect.start(context->width(), context->height(), &script_ready);
    clear_window(0.0f, 0.0f, 1.0f);
    if (ok) ok = effect.render(0.0f, &script_ready);
    EXPECT_FALSE(ok) << c.trigger;
    EXPECT_EQ(error_boxes, std::vector<std::string>{c.message});
    // The script throws before the final pass, which is then not drawn, so the cleared blue stays.
    if (std::string(c.trigger) == "beforeRender") {
      EXPECT_TRUE(near_colour(read_pixel(5, 5), 0, 0, 255));
    }
    // The final pass is already drawn when this script throws; render returns false all the same.
    if (std::string(c.trigger) == "afterRender") {
      EXPECT_TRUE(near_colour(read_pixel(5, 5), 255, 0, 0));
    }
    expect_no_gl_error(c.trigger);
    effect.stop();
  }
}

// Layers are started every frame; a failing part reports itself and the
// frame goes on.
TEST_F(layers_test, parts_run_their_scripts_every_frame_and_fail_alone) {
  // Reads the first layer only, so the failing second and third have no part in the colour checked
  // at the end.
  write_fragment("data/final.fs", R"(
layout(binding = 0) uniform sampler2D layer0;
void main() { outColor = vec4(texture(layer0, uv).rgb, 1.0); })");
  write_text_file("data/broken.fs", "#version 420 core\nvoid main() { broken }\n");
  const std::string printing = R"(, "triggers": {"onStart": "print('layer start');\n"})";
  const std::string failing = R"(, "triggers": {"afterRender": "throw 3;\n"})";
  time_line_item_layers effect;
  ASSERT_TRUE(prepare(effect, layers_entry(full_layer("data/colour.fs", "[0, 1, 0]", printing) + ", " +
                                           full_layer("data/colour.fs", "[1, 1, 1]", failing) + ", " +
                                           full_layer("data/broken.fs", "[1, 1, 1]"))));
  // A layer whose shader does not compile is reported, yet load and start of the whole effect
  // succeed.
  EXPECT_NE(load_output.find("ERROR::SHADER_COMPILATION_ERROR in: data/broken.fs\n"), std::string::npos);
  for (int frame = 0; frame < 2; ++frame) {
    start_capture();
    EXPECT_TRUE(effect.render(0.0f, &script_ready));
    // The capture begins after prepare, so this line comes from render, which starts the layer
    // anew each frame.
    EXPECT_EQ(end_capture(), "Scripting Engine: layer start\n");
    expect_no_gl_error("render");
  }
  // One box per frame, while render still returned true: a layer's failure is not passed on,
  // unlike one in the effect's own script.
  EXPECT_EQ(error_boxes, std::vector<std::string>(2, "SCRIPT GEOMETRY::AFTERRENDER failed to execute"));
  EXPECT_TRUE(near_colour(read_pixel(5, 5), 0, 255, 0)) << describe(read_pixel(5, 5));
  effect.stop();
  expect_no_gl_error("stop");
}

TEST_F(layers_test, copies_share_the_parts_and_stop_releases_them) {
  write_fragment("data/final.fs", "void main() { outColor = vec4(1.0); }");
  owner.textures.push_back(add_texture(solid_image("a.ppm", 1, 1, 1)));
  time_line_item_layers effect;
  ASSERT_TRUE(prepare(effect, layers_entry(full_layer("data/colour.fs", "[1, 0, 0]"))));
  // Copy construction and assignment both take over the GL names, so the copies need no load of
  // their own.
  time_line_item_layers copy(effect);
  time_line_item_layers assigned;
  assigned = effect;
  // Kept by value, since the names are checked after stop.
  const geometry_gl_state layer = effect.state().layers[0].gl_state();
  const single_shader_gl_state final_gl = effect.state().final_pass.gl_state();
  EXPECT_EQ(copy.state().layers[0].render_texture(), layer.render_texture);
  EXPECT_EQ(assigned.state().final_pass.gl_state().program, final_gl.program);
  // Compares addresses: a copy points to the owner's texture list and has none of its own.
  EXPECT_EQ(copy.state().texture_assets, &owner.textures);
  ASSERT_TRUE(copy.start(context->width(), context->height(), &script_ready));
  ASSERT_TRUE(copy.render(0.0f, &script_ready));
  EXPECT_TRUE(near_colour(read_pixel(5, 5), 255, 255, 255));
  // One stop on the copy releases the objects of the layer and of the final pass that effect names
  // too.
  EXPECT_TRUE(copy.stop());
  // A program still in use would only be marked for deletion, and glIsProgram would stay true.
  glUseProgram(0);
  expect_no_gl_error("stop");
  EXPECT_FALSE(glIsFramebuffer(layer.framebuffer));
  EXPECT_FALSE(glIsTexture(layer.render_texture));
  EXPECT_FALSE(glIsTexture(layer.textures[0]));
  EXPECT_FALSE(glIsTexture(final_gl.textures[0]));
  EXPECT_FALSE(glIsProgram(layer.program));
  EXPECT_FALSE(glIsProgram(final_gl.program));
  EXPECT_FALSE(glIsVertexArray(final_gl.vertex_array));
  effect.stop();
  take_gl_errors();  // the shared names are gone already
}

}  // namespace
