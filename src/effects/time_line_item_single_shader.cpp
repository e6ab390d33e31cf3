/*
 * Draws a quad over the whole target with a fragment shader read from a file. parse takes the
 * shader's path, load reads the texts and creates the GL objects, start uploads the quad and binds
 * everything, render clears and draws, and stop releases the objects. They are meant to run in
 * that order, as start and render work on what load left in the gl record. A layered effect also
 * adds its layers' textures between start and render, on the units after the entry's own.
 */
#include "effects/time_line_item_single_shader.h"

#include <iostream>

#include "effects/description_problems.h"
#include "effects/draw_warm_up.h"
#include "effects/drawing_setup.h"
#include "effects/geometry_upload.h"
#include "effects/json_fields.h"
#include "effects/single_shader_gl_state.h"
#include "resources/resource_reader.h"

using namespace description_json;

namespace {

const std::string default_vertex_shader = time_line_item_single_shader::default_vertex_shader_name;
const std::string vertex_label = "VERTEX";
const effect_messages::script_failure_texts& failures = effect_messages::single_shader_failures;

// Clip space from -1 to 1, white, with v = 0 at the top edge so that the
// first row of an image lies at the top of the screen.
const std::vector<float> quad_vertices = {
    -1.0f, 1.0f,  0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f,
    1.0f,  1.0f,  0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f,
    1.0f,  -1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
    -1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f,
};
// Two triangles that share the diagonal from the bottom right corner (2) to the top left (0). Each
// vertex row above is eight floats: three for position, three for colour, two for texture
// coordinates.
const std::vector<std::uint32_t> quad_elements = {0, 1, 2, 2, 3, 0};

}  // namespace

time_line_item_single_shader::time_line_item_single_shader()
    : gl(std::make_unique<single_shader_gl_state>()) {}

// The record is copied through other.gl, so the source must not be a moved-from effect.
time_line_item_single_shader::time_line_item_single_shader(const time_line_item_single_shader& other)
    : src(other.src),
      vertex_source(other.vertex_source),
      fragment_source(other.fragment_source),
      triggers(other.triggers),
      vertices(other.vertices),
      elements(other.elements),
      gl(std::make_unique<single_shader_gl_state>(*other.gl)) {}

time_line_item_single_shader& time_line_item_single_shader::operator=(
    const time_line_item_single_shader& other) {
  if (this == &other) return *this;
  src = other.src;
  vertex_source = other.vertex_source;
  fragment_source = other.fragment_source;
  triggers = other.triggers;
  vertices = other.vertices;
  elements = other.elements;
  // A moved-from effect has no record left to copy into.
  if (gl) {
    *gl = *other.gl;
  } else {
    gl = std::make_unique<single_shader_gl_state>(*other.gl);
  }
  return *this;
}

// The moves and the destructor are defaulted where single_shader_gl_state is complete, as
// unique_ptr needs that to delete it.
time_line_item_single_shader::time_line_item_single_shader(time_line_item_single_shader&& other) noexcept = default;
time_line_item_single_shader& time_line_item_single_shader::operator=(time_line_item_single_shader&& other) noexcept = default;

time_line_item_single_shader::~time_line_item_single_shader() = default;

bool time_line_item_single_shader::parse(const Json::Value& entry) {
  json_read_bool(entry, "filtering", gl->filtering);
  const bool has_src = json_read_string(entry, "src", src);
  // The answer is not used: a missing src makes the result false, but the triggers are still read
  // and checked.
  if (!has_src) report_required_key(entry, "src", "string");
  const Json::Value* trigger_object = json_member(entry, "triggers");
  if (trigger_object != nullptr && trigger_object->isObject()) {
    const Json::Value* before = json_member(*trigger_object, "beforeRender");
    // Serves just the console line. It looks at the inline key alone: an empty string prints 1,
    // while a script given through beforeRenderSrc prints 0.
    const bool has_before = before != nullptr && before->isString();
    std::cout << effect_messages::single_before_render_flag << (has_before ? "1" : "0")
              << effect_messages::single_before_render_flag_end << std::flush;
    read_trigger_keys(*trigger_object, triggers);
  } else {
    report_ignored_key(entry, "triggers", "object");
  }
  return has_src;
}

// Called after the merge, so a script that comes from a file counts as found as well. Even an
// empty file does, since the merged text holds at least the joining newline.
void time_line_item_single_shader::print_found_scripts() const {
  if (!triggers.on_load.empty()) std::cout << effect_messages::single_on_load_found;
  if (!triggers.on_start.empty()) std::cout << effect_messages::single_on_start_found;
  if (!triggers.before_render.empty()) std::cout << effect_messages::single_before_render_found;
  if (!triggers.after_render.empty()) std::cout << effect_messages::single_after_render_found;
  std::cout << std::flush;
}

bool time_line_item_single_shader::load(const std::vector<texture_asset*>* texture_assets, demo_filesystem& fs,
                                        bool* script_ready, bool render_to_texture) {
  // The flow retries a load that failed: the objects of the earlier attempt
  // are released first rather than left behind.
  release_gl_objects(*gl);
  gl->render_to_texture = render_to_texture;
  gl->texture_assets = texture_assets;
  // Read once per load, so the filtering flag has to be set before.
  const GLint filter = texture_filter(gl->filtering);
  merge_trigger_scripts(triggers, fs);
  print_found_scripts();
  // The sources now hold shader texts instead of paths. src keeps the fragment shader's path,
  // which is what lets a repeated load find the file again.
  vertex_source = read_with_includes(default_vertex_shader, fs);
  fragment_source = read_with_includes(src, fs);
  vertices = quad_vertices;
  elements = quad_elements;

  const drawing_setup setup{vertices, elements,
                            shader_texts{vertex_source, fragment_source, vertex_label, src, default_vertex_shader}, 0, 0};
  // Without GL objects the onLoad script is not run.
  if (!create_drawing_objects(*gl, setup, fs, filter)) return false;
  return run_trigger_script(script_ready, triggers, trigger_kind::on_load, failures.on_load);
}

bool time_line_item_single_shader::start(std::int32_t width, std::int32_t height,
                                         bool* script_ready) {
  // Runs before any upload or binding, so a failing script leaves the GL state as the script left
  // it.
  if (!run_trigger_script(script_ready, triggers, trigger_kind::on_start, failures.on_start)) return false;
  upload_geometry(*gl, vertices, elements);
  // GL refuses to use a program that did not link and raises an error, hence the check.
  if (gl->program_linked) glUseProgram(gl->program);
  bind_for_drawing(*gl, width, height);
  return true;
}

bool time_line_item_single_shader::render(float time, bool* script_ready) {
  // A failing script skips both the clear and the draw, so the target keeps its earlier contents.
  if (!run_trigger_script(script_ready, triggers, trigger_kind::before_render, failures.before_render))
    return false;
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  draw_with_time(*gl, time);
  // By now the quad is drawn; a failure here changes the result, not the picture.
  return run_trigger_script(script_ready, triggers, trigger_kind::after_render, failures.after_render);
}

bool time_line_item_single_shader::stop() {
  release_gl_objects(*gl);
  return true;
}

void time_line_item_single_shader::list_files(effect_file_list& files) const {
  files.push_back({nullptr, default_vertex_shader, effect_file::kind::shader, true});
  // src and not fragment_source, because the latter holds the shader's text after a load.
  files.push_back({"src", src, effect_file::kind::shader, true});
  add_trigger_files(triggers, files);
}

// Takes effect at the next load, where the texture filter is chosen.
void time_line_item_single_shader::set_filtering(bool value) { gl->filtering = value; }

void time_line_item_single_shader::warm_up(const std::vector<std::uint32_t>& layer_textures) const {
  warm_up_drawing(*gl, std::vector<GLuint>(layer_textures.begin(), layer_textures.end()));
}

// Empties the list alone; the textures are neither deleted nor unbound.
void time_line_item_single_shader::clear_layer_textures() { gl->layer_textures.clear(); }

bool time_line_item_single_shader::add_layer_texture(std::uint32_t texture) {
  // Layers follow the entry's own textures. With a texture_count of 2, the first layer added gets
  // unit 2 and the second unit 3.
  const GLint unit = gl->texture_count + static_cast<GLint>(gl->layer_textures.size());
  gl->layer_textures.push_back(texture);
  // Past the last texture unit there is nothing to bind it to.
  GLint unit_count = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &unit_count);
  // Units count from 0, so with 16 of them unit 15 is the last to be bound. A texture beyond that
  // stays in the list and is not treated as a failure.
  if (unit >= unit_count) return true;
  // The chosen unit is left active, so later code that binds a texture has to select its own unit
  // first.
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, texture);
  return true;
}
