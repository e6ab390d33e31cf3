// The initialise and shut-down phases of the demo engine.

#include "core/demo_engine.h"

#include <exception>
#include <iostream>
#include <string>
#include <utility>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/core_texts.h"
#include "core/gl_window.h"
#include "core/glfw_reason.h"
#include "core/stop_signals.h"
#include "effects/script_failure_text.h"
#include "effects/script_places.h"
#include "resources/error_box.h"
#include "scripting/script_engine.h"
#include "spectrum/spectrum_sampler.h"

namespace {

void report_window_failure(const std::string& reason) {
  std::cout << core_texts::window_failed << reason << std::endl;
}

// GLFW knows why it could not give a window; the user should learn it too.
void report_glfw_window_failure() {
  const char* reason = glfw_failure_reason();
  report_window_failure(reason != nullptr ? reason : core_texts::no_glfw_reason);
}

}  // namespace

demo_engine::~demo_engine() {
  // After a failed init neither run nor shutdown has released these; a
  // playing device thread or the script heap must not outlive the engine.
  music.unload();
  // The texture's name belongs to a context that may be gone with the
  // engine; the next engine starts without it.
  spectrum_sampler = spectrum_sampler_state{};
  if (script_engine_started) script_engine_cleanup(script_ready);
  if (sink_installed) set_error_box_handler({});
}

void demo_engine::set_message_sink(error_box_handler sink) {
  sink_installed = static_cast<bool>(sink);
  set_error_box_handler(std::move(sink));
}

// No exception leaves a phase: a library that throws (an allocation that
// cannot be met, most likely) fails the step it was in, with that step's
// message when it has one.
bool demo_engine::init() {
  try {
    return init_steps();
  } catch (const std::exception&) {
    if (!description_loaded) show_error_box(core_texts::invalid_description);
    else show_error_box(core_texts::music_load_failed);
    return false;
  }
}

bool demo_engine::init_steps() {
  if (!load_demo()) return false;
  if (stop_signal_received()) return false;
  if (glfwInit() != GLFW_TRUE) {
    show_error_box(core_texts::glfw_init_failed);
    return false;
  }
  return open_window();
}

// A stop signal ends loading at the next step. A step it interrupted (a
// read that returned early) has not failed on its own, so it is not
// reported.
bool demo_engine::load_demo() {
  open_files();
  if (stop_signal_received()) return false;
  if (!load_description(filesystem)) {
    if (!stop_signal_received()) show_error_box(core_texts::invalid_description);
    return false;
  }
  if (stop_signal_received()) return false;
  if (!load_sync_tracks()) return false;
  if (!on_load.empty()) {
    const script_outcome outcome = run_demo_script(on_load, on_load_name, on_load_origin, "onLoad");
    if (outcome == script_outcome::stopped) return false;
    if (outcome != script_outcome::ran) {
      std::cout << core_texts::on_load_failed << '\n' << std::flush;
      return false;
    }
  }
  if (stop_signal_received()) return false;
  if (!choose_default_music()) {
    show_error_box(core_texts::invalid_default_music);
    return false;
  }
  std::cout << core_texts::loading_default_music << music.ref << std::endl;
  if (!music.load(filesystem)) {
    if (!stop_signal_received()) show_error_box(core_texts::music_load_failed);
    return false;
  }
  return !stop_signal_received();
}

script_outcome demo_engine::run_demo_script(const std::string& source, const std::string& name,
                                            const demo_script_origin& origin, const char* key) {
  const std::uint64_t failures_before = script_engine_last_failure().count;
  const script_outcome outcome = script_engine_call(script_ready, source.c_str(), script_budget::start_up);
  report_script_limit(name, outcome, script_budget::start_up);
  if (outcome == script_outcome::failed) {
    report_failure_of({key, origin.inline_text, origin.file, origin.file_lines}, origin.place, source,
                      failures_before);
  }
  return outcome;
}

void demo_engine::adopt_window(GLFWwindow* adopted, std::int32_t adopted_width,
                               std::int32_t adopted_height) {
  window = adopted;
  window_width = adopted_width;
  window_height = adopted_height;
  window_adopted = true;
}

bool demo_engine::open_window() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) {
    // Without a monitor there is no video mode to size or fill a window.
    report_glfw_window_failure();
    glfwTerminate();
    return false;
  }

  window_width = native_screen ? mode->width : width;
  window_height = native_screen ? mode->height : height;
  if (window_width <= 0 || window_height <= 0) {
    // GLFW refuses a size of 0 with an error, but a negative one stops the
    // whole process on an assertion: neither reaches it.
    report_window_failure(core_texts::invalid_window_size + std::to_string(window_width) + "x" +
                          std::to_string(window_height));
    glfwTerminate();
    return false;
  }
  window_settings settings;
  settings.width = window_width;
  settings.height = window_height;
  settings.monitor = windowed ? nullptr : monitor;
  settings.mode = mode;
  const opened_window opened = open_gl_window(settings);
  if (opened.window == nullptr) {
    // The window's own failure is a line of output; GLEW's is a box.
    if (opened.glew_failed) {
      show_error_box(opened.problem);
    } else {
      std::cout << opened.problem << std::endl;
    }
    glfwTerminate();
    return false;
  }
  window = opened.window;
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
  return true;
}

bool demo_engine::shutdown() {
  try {
    shutdown_steps();
  } catch (const std::exception&) {
    // Whatever is left goes with the engine's destructor.
  }
  return true;
}

void demo_engine::shutdown_steps() {
  script_engine_cleanup(script_ready);
  script_engine_started = false;
  description_loaded = false;
  filesystem.close();
  music.unload();
  if (window != nullptr) spectrum.release();
  // An adopted window, and the windowing library under it, belong to the
  // driver that made them.
  if (window_adopted) {
    window = nullptr;
    return;
  }
  if (window != nullptr) {
    glfwDestroyWindow(window);
    window = nullptr;
  }
  glfwTerminate();
}
