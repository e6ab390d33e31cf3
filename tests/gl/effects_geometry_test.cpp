// The geometry effect on a real GL context: its triangles, its keys, its
// exchange of geometry with scripts and its reports.

#include <limits>

#include "core/flow_item.h"
#include "effects/geometry_gl_state.h"
#include "effects/time_line_item_geometry.h"
#include "gl/effects_test_support.h"
#include "scripting/script_engine.h"
#include "scripting/script_exchange.h"

namespace {

// Lower left half of the screen (x + y < 0), red.
const char* const lower_left = R"([
  {"xyz": [-1, -1, 0], "rgb": [1, 0, 0], "uv": [0, 0]},
  {"xyz": [1, -1, 0], "rgb": [1, 0, 0], "uv": [1, 0]},
  {"xyz": [-1, 1, 0], "rgb": [1, 0, 0], "uv": [0, 1]}])";

// Upper right half of the screen, green, in script form.
const char* const upper_right_script =
    "{vertices: [{x: 1, y: 1, z: 0, r: 0, g: 1, b: 0, u: 0, v: 0},"
    " {x: -1, y: 1, z: 0, r: 0, g: 1, b: 0, u: 0, v: 0},"
    " {x: 1, y: -1, z: 0, r: 0, g: 1, b: 0, u: 0, v: 0}], elements: [0, 1, 2]}";

// Joins JSON text into one entry. more lands just before the closing brace, so it has to begin
// with its own comma.
std::string geometry_entry(const std::string& vertices, const std::string& elements,
                           const std::string& more = "") {
  return R"({"vs_src": "data/geo.vs", "fs_src": "data/geo.fs", "vertices": )" + vertices +
         R"(, "elements": )" + elements + more + "}";
}

class geometry_test : public effects_test {
protected:
  void SetUp() override {
    effects_test::SetUp();
    write_text_file("data/geo.vs", geometry_vertex_shader);
    write_text_file("data/geo.fs", colour_fragment_shader);
  }

  // Takes an effect through parse, load and start, and leaves it ready for render. No target size
  // is given and load's last argument is false, so the effect draws into the window. GL errors are
  // checked after each step, so a failure names the step it came from.
  bool prepare(time_line_item_geometry& effect, const std::string& entry_json) {
    EXPECT_TRUE(effect.parse(json(entry_json), 0, 0));
    if (!effect.load(&owner.textures, *fs, &script_ready, false)) return false;
    expect_no_gl_error("load");
    const bool started = effect.start(context->width(), context->height(), &script_ready);
    expect_no_gl_error("start");
    return started;
  }

  // Inside the lower left and the upper right triangles.
  rgb_pixel lower_left_pixel() { return read_pixel(3, context->height() - 4); }
  // Rows count from the top here, the reverse of GL's window coordinates: y = 3 is near the upper
  // edge. Both points lie close to their corners, far from the diagonal x + y = 0 where the two
  // triangles meet.
  rgb_pixel upper_right_pixel() { return read_pixel(context->width() - 4, 3); }

  flow_item owner;
};

TEST_F(geometry_test, triangle_drawn_where_its_vertices_say_without_clearing) {
  time_line_item_geometry effect;
  ASSERT_TRUE(prepare(effect, geometry_entry(lower_left, "[0, 1, 2]")));
  // Blue shows two things at once: red covers its own half, and the other half stays blue because
  // render does not clear.
  clear_window(0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(effect.render(1.5f, &script_ready));
  expect_no_gl_error("render");
  EXPECT_TRUE(near_colour(lower_left_pixel(), 255, 0, 0)) << describe(lower_left_pixel());
  EXPECT_TRUE(near_colour(upper_right_pixel(), 0, 0, 255)) << describe(upper_right_pixel());
  EXPECT_EQ(script_time, 1.5);
  EXPECT_TRUE(effect.stop());
  expect_no_gl_error("stop");
}

TEST_F(geometry_test, parse_reads_and_rejects_entries) {
  time_line_item_geometry effect;
  // Surplus data is dropped: the fourth numbers of xyz and rgb and the unknown key. A vertex
  // becomes eight floats in the order xyz, rgb, uv. 1e40 is beyond the float range and turns into
  // infinity instead of failing the parse.
  ASSERT_TRUE(effect.parse(json(R"({"vs_src": "a.vs", "fs_src": "a.fs", "filtering": 1,
      "vertices": [{"xyz": [1, 2, 3, 4], "rgb": [0.5, 0.25, 1e40, 9], "uv": [7, 8], "extra": 1}],
      "elements": [2.9, -1, 4294967297, 0]})"), 320, 200));
  const std::vector<float> expected_vertices = {1, 2, 3, 0.5f, 0.25f, std::numeric_limits<float>::infinity(), 7, 8};
  EXPECT_EQ(effect.vertices, expected_vertices);
  // Indices become unsigned 32-bit values: 2.9 loses its fraction, -1 wraps to 0xffffffff, and
  // 4294967297, which is 2^32 + 1, wraps to 1. Parsing does not compare them with the vertex
  // count.
  EXPECT_EQ(effect.elements, (std::vector<std::uint32_t>{2, 0xffffffffu, 1, 0}));
  EXPECT_EQ(effect.vs_src, "a.vs");
  EXPECT_EQ(effect.gl_state().target_width, 320);
  EXPECT_EQ(effect.gl_state().target_height, 200);
  EXPECT_TRUE(effect.gl_state().filtering);  // a number leaves the default
  EXPECT_TRUE(effect.triggers.on_load.empty());

  const std::string vertex = R"({"xyz": [0, 0, 0], "rgb": [0, 0, 0], "uv": [0, 0]})";
  // Each entry has one fault: a key missing or of the wrong type, a list that is too short, a
  // string or boolean in place of a number, or a root that is no object.
  const std::string rejected[] = {
      R"({"fs_src": "a", "vertices": [], "elements": []})",
      R"({"vs_src": 1, "fs_src": "a", "vertices": [], "elements": []})",
      R"({"vs_src": "a", "vertices": [], "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": {}, "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [], "elements": 3})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [3], "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [{"xyz": [0, 0, 0], "rgb": [0, 0, 0]}], "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [{"xyz": [0, 0], "rgb": [0, 0, 0], "uv": [0, 0]}], "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [{"xyz": [0, 0, 0], "rgb": [0, 0, 0], "uv": [0]}], "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [{"xyz": [0, "1", 0], "rgb": [0, 0, 0], "uv": [0, 0]}], "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [{"xyz": [0, 0, 0], "rgb": [0, true, 0], "uv": [0, 0]}], "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [{"xyz": 1, "rgb": [0, 0, 0], "uv": [0, 0]}], "elements": []})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [)" + vertex + R"(], "elements": [0, "1"]})",
      R"({"vs_src": "a", "fs_src": "a", "vertices": [)" + vertex + R"(], "elements": [false]})",
      R"([1, 2, 3])",
      R"("geometry")",
  };
  // A failed parse keeps nothing, even if part was readable: with a sound vertex and elements [0,
  // "1"], neither the vertex nor the leading 0 remains.
  for (const std::string& entry : rejected) {
    time_line_item_geometry broken;
    EXPECT_FALSE(broken.parse(json(entry), 0, 0)) << entry;
    EXPECT_TRUE(broken.vertices.empty()) << entry;
    EXPECT_TRUE(broken.elements.empty()) << entry;
  }

  // The triggers are read whether or not the lists were.
  time_line_item_geometry with_triggers;
  EXPECT_FALSE(with_triggers.parse(json(R"({"vs_src": "a", "fs_src": "a", "vertices": 1,
      "triggers": {"onStart": "x", "afterRender": 2}})"), 0, 0));
  EXPECT_EQ(with_triggers.triggers.on_start, "x");
  EXPECT_EQ(with_triggers.triggers.after_render, "");

  // Empty lists are valid, and a triggers value that is no object is passed over without failing
  // the parse.
  time_line_item_geometry nearest;
  EXPECT_TRUE(nearest.parse(json(geometry_entry("[]", "[]", R"(, "filtering": false, "triggers": [1])")), 0, 0));
  EXPECT_FALSE(nearest.gl_state().filtering);
}

TEST_F(geometry_test, before_render_set_geometry_is_drawn_in_the_same_frame) {
  time_line_item_geometry effect;
  // The raw string ends right after the call's opening parenthesis; the script object and the
  // closing one are joined on. The doubled backslash leaves an escape in the JSON text, which its
  // reader turns into a newline.
  const std::string triggers = std::string(R"(, "triggers": {"beforeRender": "setGeometry()") +
                               upper_right_script + ");\\n\"}";
  ASSERT_TRUE(prepare(effect, geometry_entry(lower_left, "[0, 1, 2]", triggers)));
  EXPECT_EQ(script_vertices, effect.vertices);  // seeded by start
  clear_window(0.0f, 0.0f, 0.0f);
  // The script's geometry is adopted before the draw, so this very frame is green. Black in the
  // lower left shows that the old triangle was replaced, not added to.
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  expect_no_gl_error("render");
  EXPECT_TRUE(near_colour(upper_right_pixel(), 0, 255, 0)) << describe(upper_right_pixel());
  EXPECT_TRUE(near_colour(lower_left_pixel(), 0, 0, 0)) << describe(lower_left_pixel());
  EXPECT_EQ(effect.vertices.size(), 24u);
  EXPECT_FLOAT_EQ(effect.vertices[4], 1.0f);  // green of the first vertex
  EXPECT_EQ(effect.vertices, script_vertices);
  effect.stop();
}

// afterRender runs once the frame is drawn and changes only the script's side of the geometry. The
// effect takes it over when a later beforeRender script calls setGeometry. A call without
// arguments is enough, as it keeps the lists that afterRender left.
TEST_F(geometry_test, after_render_set_geometry_waits_for_a_guarded_run) {
  time_line_item_geometry effect;
  const std::string triggers =
      std::string(R"(, "triggers": {"beforeRender": "if (typeof adopt_now !== 'undefined') setGeometry();\n",)") +
      R"("afterRender": "setGeometry()" + upper_right_script + ");\n\"}";
  ASSERT_TRUE(prepare(effect, geometry_entry(lower_left, "[0, 1, 2]", triggers)));
  // Two frames are needed: the first is drawn before afterRender has run at all, so only the
  // second shows that its geometry stays unused.
  for (int frame = 0; frame < 2; ++frame) {
    clear_window(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(effect.render(0.0f, &script_ready));
    EXPECT_TRUE(near_colour(lower_left_pixel(), 255, 0, 0)) << frame;
    EXPECT_TRUE(near_colour(upper_right_pixel(), 0, 0, 0)) << frame;
  }
  // Globals stay in the engine between runs, so this opens the guard in the effect's beforeRender
  // script.
  ASSERT_TRUE(script_engine_run(script_ready, "var adopt_now = 1;\n"));
  clear_window(0.0f, 0.0f, 0.0f);
  ASSERT_TRUE(effect.render(0.0f, &script_ready));
  EXPECT_TRUE(near_colour(upper_right_pixel(), 0, 255, 0)) << describe(upper_right_pixel());
  EXPECT_TRUE(near_colour(lower_left_pixel(), 0, 0, 0));
  expect_no_gl_error("render");
  effect.stop();
}

// Indices at or past the vertex count are kept in the list but never drawn.
TEST_F(geometry_test, out_of_range_indices_are_not_drawn) {
  struct index_case {
    const char* elements;
    GLsizei drawn;
  };
  // With three vertices, 0 to 2 are valid. One bad index drops its whole triangle, while good ones
  // before or after it stay: [0, 1, 3, 0, 1, 2] still draws 3 indices. An unfinished triangle at
  // the end is not counted, so [0, 1, 2, 1] gives 3 as well.
  const index_case cases[] = {
      {"[0, 1, 2, 0, 1, 3]", 3},
      {"[0, 1, 3, 0, 1, 2]", 3},
      {"[0, 1, 2, 1]", 3},
      {"[7, 8, 9]", 0},
      {"[0, 1, 2, 4294967295, 0, 1]", 3},
  };
  for (const index_case& c : cases) {
    time_line_item_geometry effect;
    ASSERT_TRUE(prepare(effect, geometry_entry(lower_left, c.elements)));
    clear_window(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(effect.render(0.0f, &script_ready));
    expect_no_gl_error(c.elements);
    EXPECT_EQ(effect.gl_state().drawn_element_count, c.drawn) << c.elements;
    EXPECT_EQ(json(c.elements).size(), effect.elements.size());
    if (c.drawn > 0) {
      EXPECT_TRUE(near_colour(lower_left_pixel(), 255, 0, 0)) << c.elements;
    }
    effect.stop();
  }

  // A script may hand over indices past the end as well.
  time_line_item_geometry scripted;
  ASSERT_TRUE(prepare(scripted, geometry_entry(lower_left, "[0, 1, 2]",
      R"(, "triggers": {"beforeRender": "var g = getGeometry(); g.elements = [0, 1, 2, 2, 1, 40]; setGeometry(g);\n"}})")));
  ASSERT_TRUE(scripted.render(0.0f, &script_ready));
  expect_no_gl_error("scripted render");
  // getGeometry pads its arrays to 4 entries: the fourth vertex is all zeros.
  EXPECT_EQ(scripted.vertices.size(), 32u);
  EXPECT_EQ(scripted.elements, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 40}));
  // With 4 vertices, 0 to 3 are valid. The triangle 2, 1, 40 is dropped because of its 40, which
  // leaves 3 indices.
  EXPECT_EQ(scripted.gl_state().drawn_element_count, 3);
  scripted.stop();
}

TEST_F(geometry_test, script_geometry_seeding_and_time) {
  // Something else left geometry behind; onLoad sees it, start replaces it.
  script_vertices.assign(16, 0.5f);
  // Together with the 16 floats, two vertices of nothing but 0.5, these indices differ from the
  // effect's, so leftovers can be told from seeded data.
  script_elements = {1, 0, 1};
  time_line_item_geometry effect;
  ASSERT_TRUE(effect.parse(json(geometry_entry(lower_left, "[0, 1, 2]", R"(, "triggers": {
      "onLoad": "print('load ' + getGeometry().vertices.length + ' ' + getGeometry().vertices[0].x);\n",
      "onStart": "print('start ' + getGeometry().elements.length + ' ' + getGeometry().vertices[2].y);\n",
      "beforeRender": "print('time ' + getTime());\n"}})")), 0, 0));
  start_capture();
  ASSERT_TRUE(effect.load(&owner.textures, *fs, &script_ready, false));
  ASSERT_TRUE(effect.start(context->width(), context->height(), &script_ready));
  ASSERT_TRUE(effect.render(2.5f, &script_ready));
  // getGeometry pads to 4 entries, hence 4 for two leftover vertices and 4 again for three
  // indices. The final 1 is y of the third lower_left vertex, so start seeds the geometry before
  // it runs its script.
  EXPECT_EQ(end_capture(), "Scripting Engine: load 4 0.5\nScripting Engine: start 4 1\n"
                           "Scripting Engine: time 2.5\n");
  // The padding exists only in the object the script gets; the shared list still has three
  // indices.
  EXPECT_EQ(script_elements, (std::vector<std::uint32_t>{0, 1, 2}));
  expect_no_gl_error("render");
  effect.stop();
}

TEST_F(geometry_test, on_load_and_on_start_adopt_the_script_geometry) {
  const std::string set = std::string("setGeometry(") + upper_right_script + ");\\n";
  // In the onLoad case start seeds the script's geometry from the effect's lists afterwards. Green
  // therefore means that load had already copied the script's lists into the effect; otherwise
  // start would have brought the red triangle back.
  for (const char* trigger : {"onLoad", "onStart"}) {
    time_line_item_geometry effect;
    const std::string triggers = std::string(R"(, "triggers": {")") + trigger + R"(": ")" + set + "\"}";
    ASSERT_TRUE(prepare(effect, geometry_entry(lower_left, "[0, 1, 2]", triggers)));
    clear_window(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(effect.render(0.0f, &script_ready));
    EXPECT_TRUE(near_colour(upper_right_pixel(), 0, 255, 0)) << trigger;
    EXPECT_TRUE(near_colour(lower_left_pixel(), 0, 0, 0)) << trigger;
    expect_no_gl_error(trigger);
    effect.stop();
  }
}

TEST_F(geometry_test, compile_reports_name_the_shader_paths) {
  struct report_case {
    const char* vertex;
    const char* fragment;
    const char* heading;
  };
  // A vertex shader error is reported with "of type:" and the vertex path, a fragment shader error
  // with "in:" and the fragment path. In the last case both shaders compile, but the input none
  // has no matching vertex output, so linking fails; that report names the fragment file.
  const report_case cases[] = {
      {"#version 420 core\nvoid main() { x }\n", colour_fragment_shader,
       "ERROR::SHADER_COMPILATION_ERROR of type: data/geo.vs\n"},
      {geometry_vertex_shader, "#version 420 core\nvoid main() { x }\n",
       "ERROR::SHADER_COMPILATION_ERROR in: data/geo.fs\n"},
      {geometry_vertex_shader, "#version 420 core\nin vec2 none;\nout vec4 outColor;\nvoid main() { outColor = vec4(none, 0.0, 1.0); }\n",
       "ERROR::PROGRAM_LINKING_ERROR in: data/geo.fs\n"},
  };
  for (const report_case& c : cases) {
    write_text_file("data/geo.vs", c.vertex);
    write_text_file("data/geo.fs", c.fragment);
    time_line_item_geometry effect;
    ASSERT_TRUE(effect.parse(json(geometry_entry(lower_left, "[0, 1, 2]")), 0, 0));
    start_capture();
    EXPECT_FALSE(effect.load(&owner.textures, *fs, &script_ready, false));
    const std::string printed = end_capture();
    EXPECT_EQ(printed.rfind(c.heading, 0), 0u) << printed;
    EXPECT_NE(printed.find("\n -- --------------------------------------------------- -- \n"), std::string::npos);
    // A failed load does not forbid the later calls: both return true and raise no GL error.
    EXPECT_TRUE(effect.start(context->width(), context->height(), &script_ready));
    EXPECT_TRUE(effect.render(0.0f, &script_ready));
    expect_no_gl_error(c.heading);
    effect.stop();
  }
}

TEST_F(geometry_test, script_failures_show_the_class_messages) {
  struct failure_case {
    const char* trigger;
    const char* message;
  };
  const failure_case cases[] = {
      {"onLoad", "SCRIPT GEOMETRY::ONLOAD failed to execute"},
      {"onStart", "SCRIPT GEOMETRY::ONSTART failed to execute"},
      {"beforeRender", "SCRIPT GEOMETRY::BEFORERENDER failed to execute"},
      {"afterRender", "SCRIPT GEOMETRY::AFTERRENDER failed to execute"},
  };
  for (const failure_case& c : cases) {
    error_boxes.clear();
    time_line_item_geometry effect;
    // The script changes the geometry before it throws: nothing is adopted.
    const std::string script = std::string("setGeometry(") + upper_right_script + "); throw 1;\\n";
    ASSERT_TRUE(effect.parse(json(geometry_entry(lower_left, "[0, 1, 2]",
        std::string(R"(, "triggers": {")") + c.trigger + R"(": ")" + script + "\"}")), 0, 0));
    // Each stage runs only if the one before succeeded, so one failing script gives exactly one
    // error box.
    bool ok = effect.load(&owner.textures, *fs, &script_ready, false);
    if (ok) ok = effect.start(context->width(), context->height(), &script_ready);
    clear_window(0.0f, 0.0f, 0.0f);
    if (ok) ok = effect.render(4.0f, &script_ready);
    EXPECT_FALSE(ok) << c.trigger;
    EXPECT_EQ(error_boxes, std::vector<std::string>{c.message});
    EXPECT_EQ(effect.elements.size(), 3u);
    // Both triangles have three indices, so the size can't tell them apart. The first x can: -1 in
    // lower_left, 1 in the script's.
    EXPECT_FLOAT_EQ(effect.vertices[0], -1.0f) << c.trigger;
    // afterRender fails when the frame is already drawn, so red is there although render returns
    // false. With the other triggers the draw is not reached and the window stays black.
    const bool drawn = std::string(c.trigger) == "afterRender";
    EXPECT_EQ(near_colour(lower_left_pixel(), 255, 0, 0), drawn) << c.trigger;
    // The time is set before the script runs and stays set when it throws.
    if (std::string(c.trigger) == "beforeRender") {
      EXPECT_EQ(script_time, 4.0);
    }
    expect_no_gl_error(c.trigger);
    effect.stop();
  }
}

TEST_F(geometry_test, copies_share_names_and_stop_releases_the_render_target) {
  owner.textures.push_back(add_texture(solid_image("a.ppm", 9, 9, 9)));
  time_line_item_geometry effect;
  ASSERT_TRUE(effect.parse(json(geometry_entry(lower_left, "[0, 1, 2]")), 16, 8));
  start_capture();
  ASSERT_TRUE(effect.load(&owner.textures, *fs, &script_ready, true));
  end_capture();
  const geometry_gl_state names = effect.gl_state();
  EXPECT_NE(names.framebuffer, 0u);
  EXPECT_EQ(effect.render_texture(), names.render_texture);
  GLint width = 0;
  glBindTexture(GL_TEXTURE_2D, names.render_texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 16);

  time_line_item_geometry copy(effect);
  EXPECT_EQ(copy.render_texture(), names.render_texture);
  EXPECT_EQ(copy.gl_state().framebuffer, names.framebuffer);
  EXPECT_EQ(copy.gl_state().target_width, 16);
  EXPECT_FALSE(copy.gl_state().buffers_created);
  ASSERT_TRUE(copy.start(context->width(), context->height(), &script_ready));
  // start binds the target and sets the viewport to its 16 x 8, although it was given the window's
  // size.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), names.framebuffer);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 16, 8}));
  ASSERT_TRUE(copy.render(0.0f, &script_ready));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  expect_no_gl_error("render into the target");

  // Taken only now, because the copy had no buffers of its own before start.
  const geometry_gl_state copy_names = copy.gl_state();
  EXPECT_TRUE(copy.stop());
  // GL only marks a program for deletion while it is in use, and glIsProgram would still return
  // true. Unbinding it lets the deletion finish before the checks below.
  glUseProgram(0);
  expect_no_gl_error("stop");
  EXPECT_FALSE(glIsFramebuffer(names.framebuffer));
  EXPECT_FALSE(glIsTexture(names.render_texture));
  EXPECT_FALSE(glIsTexture(names.textures[0]));
  EXPECT_FALSE(glIsProgram(names.program));
  EXPECT_FALSE(glIsVertexArray(names.vertex_array));
  EXPECT_FALSE(glIsBuffer(copy_names.vertex_buffer));
  // The original still names its own buffers; its stop deletes them. (Its
  // other names were released with the copy: GL may complain about those.)
  effect.stop();
  EXPECT_FALSE(glIsBuffer(names.vertex_buffer));
  // Fetches the errors that the second stop may have raised, so they are not left for a later
  // check.
  take_gl_errors();
}

}  // namespace
