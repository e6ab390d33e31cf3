/*
 * Runs a geometry effect through its life: parse reads the description, load reads the shaders and
 * creates the GL objects, start prepares the state for drawing, render draws one frame, and stop
 * releases the objects. Scripts run at load, at start and around each draw. They work on the
 * shared lists script_vertices and script_elements, not on the effect's own; the effect copies its
 * lists out at start and takes changed ones back through guarded_run. Changed lists reach the
 * screen only after upload_geometry.
 */
#include "effects/time_line_item_geometry.h"

#include "effects/description_problems.h"
#include "effects/drawing_setup.h"
#include "effects/geometry_gl_state.h"
#include "effects/geometry_keys.h"
#include "effects/geometry_upload.h"
#include "effects/json_fields.h"
#include "resources/resource_reader.h"
#include "scripting/script_exchange.h"

using namespace description_json;

namespace {

const effect_messages::script_failure_texts& failures = effect_messages::geometry_failures;

}  // namespace

time_line_item_geometry::time_line_item_geometry() : gl(std::make_unique<geometry_gl_state>()) {}

// The record sits behind a unique_ptr, so it has to be copied by hand. `other` must still have
// one: copying from a moved-from effect would dereference null. A member added to the class must
// be added here and in the assignment below.
time_line_item_geometry::time_line_item_geometry(const time_line_item_geometry& other)
    : vs_src(other.vs_src),
      fs_src(other.fs_src),
      vertex_source(other.vertex_source),
      fragment_source(other.fragment_source),
      vertices(other.vertices),
      elements(other.elements),
      triggers(other.triggers),
      gl(std::make_unique<geometry_gl_state>(*other.gl)) {}

time_line_item_geometry& time_line_item_geometry::operator=(const time_line_item_geometry& other) {
  if (this == &other) return *this;
  vs_src = other.vs_src;
  fs_src = other.fs_src;
  vertex_source = other.vertex_source;
  fragment_source = other.fragment_source;
  vertices = other.vertices;
  elements = other.elements;
  triggers = other.triggers;
  // A moved-from effect has no record left to copy into.
  if (gl) {
    *gl = *other.gl;
  } else {
    gl = std::make_unique<geometry_gl_state>(*other.gl);
  }
  return *this;
}

// The defaulted moves leave `other` with a null record, so it may only be assigned to or
// destroyed. Being noexcept, they let a std::vector of effects move its elements when it grows
// instead of copying them.
time_line_item_geometry::time_line_item_geometry(time_line_item_geometry&& other) noexcept = default;
time_line_item_geometry& time_line_item_geometry::operator=(time_line_item_geometry&& other) noexcept = default;

// Defined here because unique_ptr needs the complete geometry_gl_state to delete it, and the
// header only declares that type.
time_line_item_geometry::~time_line_item_geometry() = default;

std::uint32_t time_line_item_geometry::render_texture() const { return gl->render_texture; }

bool time_line_item_geometry::parse(const Json::Value& entry, std::int32_t target_width,
                                    std::int32_t target_height) {
  gl->target_width = target_width;
  gl->target_height = target_height;
  // Both shader keys are read before any return, so that an author who lacks both hears about
  // both.
  const bool has_vs = json_read_string(entry, "vs_src", vs_src);
  if (!has_vs) report_required_key(entry, "vs_src", "string");
  const bool has_fs = json_read_string(entry, "fs_src", fs_src);
  if (!has_fs) report_required_key(entry, "fs_src", "string");
  json_read_bool(entry, "filtering", gl->filtering);
  // An author tool hears about broken lists even when a shader is missing.
  const bool lists_read = ((has_vs && has_fs) || description_problems_wanted()) &&
                          read_geometry_lists(entry, vertices, elements);
  read_triggers(entry, triggers);
  return has_vs && has_fs && lists_read;
}

// The script lists are shared between effects, so they hold another effect's geometry until this
// one copies its own in.
void time_line_item_geometry::seed_script_geometry() const {
  script_vertices = vertices;
  script_elements = elements;
}

void time_line_item_geometry::adopt_script_geometry() {
  elements = script_elements;
  vertices = script_vertices;
}

// Runs one trigger and takes its geometry over only if it succeeded and set the changed flag.
// `adopted` tells the caller whether an upload is due; it is cleared first, so it is also valid on
// failure. Without a script this is a success and the shared lists are not touched.
bool time_line_item_geometry::guarded_run(const bool* script_ready, trigger_kind kind,
                                          const char* failure_text, bool& adopted) {
  adopted = false;
  if (trigger_script_text(triggers, kind).empty()) return true;
  // Cleared just before the run, so that a change flagged by an earlier script is not taken for
  // this one's.
  script_geometry_changed = false;
  if (!run_trigger_script(script_ready, triggers, kind, failure_text)) return false;
  if (script_geometry_changed) {
    adopt_script_geometry();
    adopted = true;
  }
  return true;
}

bool time_line_item_geometry::load(const std::vector<texture_asset*>* texture_assets, demo_filesystem& fs, bool* script_ready,
                                   bool render_to_texture) {
  // The flow retries a load that failed: the objects of the earlier attempt
  // are released first rather than left behind.
  release_gl_objects(*gl);
  gl->render_to_texture = render_to_texture;
  gl->texture_assets = texture_assets;
  const GLint filter = texture_filter(gl->filtering);
  // Has to come before the first guarded_run, which looks at the merged text to decide whether
  // there is a script at all.
  merge_trigger_scripts(triggers, fs);
  vertex_source = read_with_includes(vs_src, fs);
  fragment_source = read_with_includes(fs_src, fs);

  const drawing_setup setup{vertices, elements,
                            shader_texts{vertex_source, fragment_source, vs_src, fs_src, vs_src},
                            gl->target_width, gl->target_height};
  // The objects exist before the load script runs, so geometry that the script replaces needs only
  // a fresh upload. A failure of that script leaves them in place until the next load or stop.
  if (!create_drawing_objects(*gl, setup, fs, filter)) return false;

  bool adopted = false;
  if (!guarded_run(script_ready, trigger_kind::on_load, failures.on_load, adopted)) return false;
  if (adopted) upload_geometry(*gl, vertices, elements);
  return true;
}

bool time_line_item_geometry::start(std::int32_t width, std::int32_t height, bool* script_ready) {
  // Must precede the start script, which would otherwise read and change lists that belong to
  // another effect.
  seed_script_geometry();
  bool adopted = false;
  if (!guarded_run(script_ready, trigger_kind::on_start, failures.on_start, adopted)) return false;
  if (gl->program_linked) glUseProgram(gl->program);
  // Done whether or not the script changed anything, so the buffers match the lists from the first
  // frame on.
  upload_geometry(*gl, vertices, elements);
  // A layer draws at the size of its own target, whatever the frame's: with
  // the target's viewport and "iRes", a frame of another size shows the
  // layer's picture scaled instead of cut, moved or missing.
  const bool own_target = gl->render_to_texture;
  // A 512 x 256 layer in a 1920 x 1080 frame is bound with 512 and 256; an effect without its own
  // target gets 1920 and 1080.
  bind_for_drawing(*gl, own_target ? gl->target_width : width, own_target ? gl->target_height : height);
  return true;
}

bool time_line_item_geometry::render(float time, bool* script_ready) {
  // Set before either script of the frame, so that both see the time the draw uses.
  script_time = static_cast<double>(time);
  bool adopted = false;
  // A failure here ends the frame before anything is drawn.
  if (!guarded_run(script_ready, trigger_kind::before_render, failures.before_render, adopted))
    return false;
  if (adopted) upload_geometry(*gl, vertices, elements);
  draw_with_time(*gl, time);
  // Called directly rather than through guarded_run, so geometry is not adopted at this point. The
  // frame is already drawn when this script fails, but render still returns false.
  return run_trigger_script(script_ready, triggers, trigger_kind::after_render, failures.after_render);
}

bool time_line_item_geometry::stop() {
  // Only the GL objects go; the sources, lists and triggers stay in the effect.
  release_gl_objects(*gl);
  return true;
}

void time_line_item_geometry::list_files(effect_file_list& files) const {
  files.push_back({"vs_src", vs_src, effect_file::kind::shader, true});
  files.push_back({"fs_src", fs_src, effect_file::kind::shader, true});
  add_trigger_files(triggers, files);
}
