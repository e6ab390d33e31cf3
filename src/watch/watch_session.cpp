#include "watch/watch_session.h"

#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/core_texts.h"
#include "core/demo_clock.h"
#include "core/demo_engine.h"
#include "core/gl_window.h"
#include "core/stop_signals.h"
#include "effects/script_failure_text.h"
#include "scripting/script_exchange.h"
#include "watch/demo_files.h"
#include "watch/description_report.h"
#include "watch/time_text.h"
#include "watch/watch_texts.h"

namespace {

// A save is taken in once the files have been quiet this long; a stream of
// saves is taken in at the latest after the longer wait.
constexpr std::int64_t quiet_ns = 20'000'000;
constexpr std::int64_t longest_wait_ns = 250'000'000;
// The size of a window for a description that asks for the whole screen.
constexpr std::int32_t default_width = 1280;
constexpr std::int32_t default_height = 720;
constexpr const char* archive_name = "demo.dat";


}  // namespace

watch_session::watch_session()
    : transport(demo_clock_now),
      problems([this]() -> const demo_filesystem* {
        return engine ? &engine->files() : nullptr;
      }),
      reloader(problems),
      changes(quiet_ns, longest_wait_ns) {
  // Watch names a failed script where the author wrote it through its own
  // problem log (script_failure_place), once per change: the player's line
  // would say it again.
  set_script_failure_handler([](const std::string&) {});
}

watch_session::~watch_session() {
  close();
  set_script_failure_handler({});
}

bool watch_session::open(const watch_options& options) {
  std::error_code error;
  if (std::filesystem::exists(archive_name, error)) std::cout << watch_texts::archive_ignored << std::endl;
  if (glfwInit() != GLFW_TRUE) {
    problems.report(core_texts::glfw_init_failed);
    return false;
  }
  glfw_started = true;
  watcher = make_file_watcher();
  watcher->reading_begins();
  // The description is read first: it gives the window's size.
  load_demo();
  if (!open_window(options)) return false;
  if (demo_ready) {
    start_engine(options.at);
  } else {
    transport.seek_quietly(options.at);
  }
  // Watching begins before the lines that say the session is ready: a file
  // the author writes once they are read is seen.
  watch_demo_files();
  if (!options.sync_host.empty()) {
    sync_editor = std::make_unique<sync_editor_link>(options.sync_host, options.sync_port, demo_clock_now,
                                                     [this](const std::string& line) { problems.report(line); });
  }
  if (!demo_ready) std::cout << watch_texts::demo_not_loaded << std::endl;
  std::cout << watch_texts::playing << (options.folder_label.empty() ? "." : options.folder_label)
            << watch_texts::from << time_text(options.at) << std::endl;
  return true;
}

// A fresh engine with the demo of the loose files. Its description's
// problems are reported first, each where the author wrote it; a
// description that is no JSON object is not read by the engine, whose own
// report of it would say less.
void watch_session::load_demo() {
  engine = std::make_unique<demo_engine>();
  engine->loose_files_only = true;
  engine->set_message_sink([this](const std::string& message) { problems.report(message); });
  if (report_description_problems(problems)) {
    demo_ready = engine->load_demo();
    return;
  }
  // The files are still looked at to know what to watch.
  engine->open_files();
  demo_ready = false;
}

bool watch_session::open_window(const watch_options& options) {
  window_width = options.width;
  window_height = options.height;
  if (window_width <= 0 || window_height <= 0) {
    const description_settings asked = demo_ready ? engine->screen_settings() : description_settings{};
    const bool configured = !asked.native_screen && asked.width > 0 && asked.height > 0;
    window_width = configured ? asked.width : default_width;
    window_height = configured ? asked.height : default_height;
  }
  window_settings settings;
  settings.width = window_width;
  settings.height = window_height;
  // Without depth and stencil Mesa's software renderer may draw simple
  // scenes and the overlay's copy along its fast paths. The colours drawn
  // are the same.
  settings.depth_and_stencil = false;
  settings.swap_interval = 1;
  const opened_window opened = open_gl_window(settings);
  if (opened.window == nullptr) {
    problems.report(opened.problem);
    return false;
  }
  window = opened.window;
  no_demo = std::make_unique<demo_engine>();
  no_demo->adopt_window(window, window_width, window_height);
  glfwSetWindowUserPointer(window, this);
  glfwSetKeyCallback(window, on_key);
  glfwGetFramebufferSize(window, &framebuffer_width, &framebuffer_height);
  // Without the overlay, watch mode still works.
  if (!overlay.open(window)) problems.report(watch_texts::no_overlay);
  return true;
}

// The demo as a fresh start would leave it at `at`, with the demo's onStart
// script run and the music playing from there. Expects load_demo done.
bool watch_session::start_engine(double at) {
  engine->retry_failed_loads = false;
  engine->adopt_window(window, window_width, window_height);
  transport.place(*engine, at);
  if (!engine->start_demo()) {
    // The engine closes the window after a failed onStart script; here the
    // failure is reported and the demo goes on.
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    engine->adopt_window(window, window_width, window_height);
  }
  return true;
}

void watch_session::stop_engine() {
  if (!engine) return;
  engine->stop_loaded_items();
  if (demo_ready) engine->shutdown();
  engine.reset();
  demo_ready = false;
}

void watch_session::full_reload() {
  full_reload_requested = false;
  const double at = demo_time();
  problems.new_round();
  if (watcher) watcher->reading_begins();
  stop_engine();
  load_demo();
  if (demo_ready) start_engine(at);
  watch_demo_files();
  if (demo_ready) {
    std::cout << watch_texts::full_reload << time_text(at) << " (" << drawn_item_name(*engine)
              << ")" << std::endl;
  } else {
    std::cout << watch_texts::demo_not_loaded << std::endl;
  }
}

void watch_session::watch_demo_files() {
  if (!watcher || !engine) return;
  const file_set files = demo_files(*engine);
  watcher->watch(std::vector<std::string>(files.begin(), files.end()));
}

void watch_session::take_changes() {
  const std::int64_t now = demo_clock_now();
  changes.add(watcher->changes(), now);
  if (!changes.ready(now)) return;
  const std::vector<std::string> taken = changes.take();
  file_set changed(taken.begin(), taken.end());
  // The editor's save wrote what is in memory already.
  if (sync_editor) sync_editor->drop_own_saves(changed);
  if (changed.empty()) return;
  if (!demo_ready) {
    // Nothing is playing to keep: the whole demo is tried again.
    full_reload();
    return;
  }
  watcher->reading_begins();
  reloader.apply(*engine, changed, static_cast<float>(demo_time()), !transport.paused());
  watch_demo_files();
}

bool watch_session::step() {
  if (window == nullptr || glfwWindowShouldClose(window)) return false;
  if (watcher) take_changes();
  apply_keys();
  if (full_reload_requested) full_reload();
  if (has_seek_request) {
    has_seek_request = false;
    transport.seek(demo_ready ? engine.get() : nullptr, seek_request);
  }
  follow_sync_editor();
  follow_framebuffer_size();
  const float time = static_cast<float>(transport.frame_time(demo_ready ? engine.get() : nullptr));
  prepare_overlay(time);
  demo_engine::frame_driver watching;
  // Watch mode goes on when the time line is over, since a change may give
  // it something to show again; without an item drawn the frame is black.
  watching.drawn = [this](float) {
    if (!demo_ready || engine->drawn_item() == nullptr) {
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    overlay.draw();
    if (frame_drawn) frame_drawn();
    return true;
  };
  watching.presented = [this] {
    glfwPollEvents();
    // Ctrl-C and `kill` end the session as ESC does (a script they reach
    // while it runs has already been ended).
    if (stop_signal_received()) glfwSetWindowShouldClose(window, GLFW_TRUE);
  };
  if (demo_ready) {
    engine->frame(time, watching);
  } else {
    // No demo to step: the same frame step around an empty time line.
    no_demo->frame(time, watching);
  }
  return !glfwWindowShouldClose(window);
}

// The editor's commands that move the demo go through the transport, like
// the keys.
void watch_session::follow_sync_editor() {
  if (!sync_editor) return;
  sync_editor_requests asked;
  sync_editor->update(demo_ready ? &engine->sync_tracks_in_use() : nullptr, demo_time(), asked);
  if (asked.seek) seek(asked.seek_to);
  if (asked.set_pause && asked.paused != paused()) toggle_pause();
  sync_editor_state = sync_editor->state_text();
}

double watch_session::demo_time() const { return transport.time(demo_ready ? engine.get() : nullptr); }

void watch_session::toggle_pause() { transport.toggle_pause(demo_ready ? engine.get() : nullptr); }

void watch_session::seek(double seconds) {
  transport.seek(demo_ready ? engine.get() : nullptr, seconds);
}

double watch_session::music_position() const {
  return demo_ready ? engine->music_position() : -1.0;
}

double watch_session::music_buffer() const {
  return demo_ready ? engine->music_buffer() : 0.0;
}

void watch_session::show_overlay(bool shown) {
  if (overlay.shown() != shown) overlay.toggle();
}

void watch_session::prepare_overlay(float time) {
  overlay_view view;
  view.time = time;
  if (demo_ready) {
    view.flow = &engine->flow_items();
    if (const music_spectrum* spectrum = engine->spectrum_in_use()) {
      // The lowest quarter of the bins: up to 5.5 kHz at 44.1 kHz, where the
      // music mostly is.
      view.spectrum = spectrum->rows();
      view.spectrum_bins = spectrum_width / 4;
    }
    view.drawn = engine->drawn_item();
  }
  view.paused = transport.paused();
  view.looping = transport.looping();
  view.loop_start = transport.loop_start();
  view.loop_end = transport.loop_end();
  view.problems = &problems.recent();
  view.track_names = &sync_track_names;
  view.track_values = &sync_track_values;
  if (sync_editor) view.editor_link = &sync_editor_state;
  view.problem_count = problems.count();
  view.framebuffer_width = framebuffer_width;
  view.framebuffer_height = framebuffer_height;
  double asked = 0.0;
  if (overlay.prepare(view, asked)) {
    has_seek_request = true;
    seek_request = asked;
  }
}

void watch_session::apply_keys() {
  const std::vector<key_press> keys = std::move(pressed);
  pressed.clear();
  for (const key_press& press : keys) apply_key(press.key, press.mods);
}

void watch_session::apply_key(int key, int mods) {
  demo_engine* const playing = demo_ready ? engine.get() : nullptr;
  const double step_seconds = (mods & GLFW_MOD_SHIFT) != 0 ? 10.0 : 1.0;
  switch (key) {
    case GLFW_KEY_R:
      // R and Ctrl+R alike.
      full_reload_requested = true;
      break;
    case GLFW_KEY_SPACE:
      toggle_pause();
      break;
    case GLFW_KEY_LEFT:
      seek(demo_time() - step_seconds);
      break;
    case GLFW_KEY_RIGHT:
      seek(demo_time() + step_seconds);
      break;
    case GLFW_KEY_HOME:
      transport.seek(playing, 0.0);
      break;
    case GLFW_KEY_END:
      transport.seek(playing, last_item_start());
      break;
    case GLFW_KEY_LEFT_BRACKET:
      transport.mark_loop_start(playing);
      break;
    case GLFW_KEY_RIGHT_BRACKET:
      transport.mark_loop_end(playing);
      break;
    case GLFW_KEY_BACKSLASH:
      transport.clear_loop();
      break;
    case GLFW_KEY_TAB:
      overlay.toggle();
      break;
    case GLFW_KEY_F:
      toggle_full_screen();
      break;
    default:
      break;
  }
}

double watch_session::last_item_start() const {
  return demo_ready ? engine->last_item_start() : 0.0;
}

void watch_session::toggle_full_screen() {
  if (glfwGetWindowMonitor(window) != nullptr) {
    glfwSetWindowMonitor(window, nullptr, windowed_x, windowed_y, window_width, window_height, 0);
    return;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) return;
  glfwGetWindowPos(window, &windowed_x, &windowed_y);
  glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

// The window's drawable size changes with full screen (or a window
// manager); the demo then draws over all of it.
void watch_session::follow_framebuffer_size() {
  std::int32_t width = 0;
  std::int32_t height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  if (width == framebuffer_width && height == framebuffer_height) return;
  framebuffer_width = width;
  framebuffer_height = height;
  if (width > 0 && height > 0) glViewport(0, 0, width, height);
}

void watch_session::close() {
  stop_engine();
  no_demo.reset();
  overlay.close();
  watcher.reset();
  if (window != nullptr) glfwDestroyWindow(window);
  window = nullptr;
  if (glfw_started) glfwTerminate();
  glfw_started = false;
}

void watch_session::on_key(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
  auto* session = static_cast<watch_session*>(glfwGetWindowUserPointer(window));
  if (session == nullptr || action != GLFW_PRESS) return;
  if (key == GLFW_KEY_ESCAPE) {
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    return;
  }
  session->pressed.push_back({key, mods});
}
