#include "watch/watch_session.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/core_texts.h"
#include "core/demo_clock.h"
#include "core/demo_engine.h"
#include "watch/demo_files.h"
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

std::string two_decimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

watch_session::watch_session()
    : clock(demo_clock_now),
      problems([this]() -> const demo_filesystem* {
        return engine ? &engine->filesystem : nullptr;
      }),
      reloader(problems),
      changes(quiet_ns, longest_wait_ns) {}

watch_session::~watch_session() { close(); }

bool watch_session::open(const watch_options& options) {
  std::error_code error;
  if (std::filesystem::exists(archive_name, error)) std::cout << watch_texts::archive_ignored << std::endl;
  if (glfwInit() != GLFW_TRUE) {
    problems.report(core_texts::glfw_init_failed);
    return false;
  }
  glfw_started = true;
  // The description is read first: it gives the window's size.
  engine = std::make_unique<demo_engine>();
  engine->loose_files_only = true;
  engine->set_message_sink([this](const std::string& message) { problems.report(message); });
  demo_ready = engine->load_demo();
  if (!open_window(options)) return false;
  if (demo_ready) {
    start_engine(options.at);
  } else {
    std::cout << watch_texts::demo_not_loaded << std::endl;
  }
  clock.set(options.at);
  std::cout << watch_texts::playing << (options.folder_label.empty() ? "." : options.folder_label)
            << watch_texts::from << two_decimals(options.at) << std::endl;
  watcher = make_file_watcher();
  watch_demo_files();
  return true;
}

bool watch_session::open_window(const watch_options& options) {
  window_width = options.width;
  window_height = options.height;
  if (window_width <= 0 || window_height <= 0) {
    const bool configured = demo_ready && !engine->native_screen && engine->width > 0 && engine->height > 0;
    window_width = configured ? engine->width : default_width;
    window_height = configured ? engine->height : default_height;
  }
  glfwWindowHint(GLFW_DOUBLEBUFFER, 1);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  window = glfwCreateWindow(window_width, window_height, core_texts::window_title, nullptr, nullptr);
  if (window == nullptr) {
    const char* reason = nullptr;
    glfwGetError(&reason);
    problems.report(std::string(core_texts::window_failed) +
                    (reason != nullptr ? reason : core_texts::no_glfw_reason));
    return false;
  }
  glfwMakeContextCurrent(window);
  const GLenum glew_result = glewInit();
  if (glew_result != GLEW_OK) {
    problems.report(reinterpret_cast<const char*>(glewGetErrorString(glew_result)));
    return false;
  }
  glViewport(0, 0, window_width, window_height);
  glfwSwapInterval(1);
  glfwSetWindowUserPointer(window, this);
  glfwSetKeyCallback(window, on_key);
  return true;
}

// The demo as a fresh start would leave it at `at`, with the demo's onStart
// script run and the music playing from there. Expects load_demo done.
bool watch_session::start_engine(double at) {
  engine->retry_failed_loads = false;
  engine->adopt_window(window, window_width, window_height);
  seek_demo(*engine, static_cast<float>(at));
  if (!engine->start_demo()) {
    // The engine closes the window after a failed onStart script; here the
    // failure is reported and the demo goes on.
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    engine->adopt_window(window, window_width, window_height);
  }
  engine->music.start();
  return true;
}

void watch_session::stop_engine() {
  if (!engine) return;
  for (std::vector<flow_item>* list : {&engine->active_items, &engine->pending_items}) {
    for (flow_item& item : *list) {
      if (item.is_loaded()) item.stop();
    }
  }
  if (demo_ready) engine->shutdown();
  engine.reset();
  demo_ready = false;
}

void watch_session::full_reload() {
  full_reload_requested = false;
  const double at = clock.seconds();
  problems.new_round();
  stop_engine();
  engine = std::make_unique<demo_engine>();
  engine->loose_files_only = true;
  engine->set_message_sink([this](const std::string& message) { problems.report(message); });
  demo_ready = engine->load_demo();
  if (demo_ready) {
    start_engine(at);
    std::cout << watch_texts::full_reload << two_decimals(at) << " (" << drawn_item_name(*engine)
              << ")" << std::endl;
  } else {
    std::cout << watch_texts::demo_not_loaded << std::endl;
  }
  watch_demo_files();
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
  const file_set changed(taken.begin(), taken.end());
  if (!demo_ready) {
    // Nothing is playing to keep: the whole demo is tried again.
    full_reload();
    return;
  }
  reloader.apply(*engine, changed, static_cast<float>(clock.seconds()), !clock.paused());
  watch_demo_files();
}

bool watch_session::step() {
  if (window == nullptr || glfwWindowShouldClose(window)) return false;
  if (watcher) take_changes();
  if (full_reload_requested) full_reload();
  const float time = static_cast<float>(clock.seconds());
  draw_frame(time);
  if (frame_drawn) frame_drawn();
  glfwSwapBuffers(window);
  glfwPollEvents();
  if (demo_ready) engine->end_frame(time);
  return !glfwWindowShouldClose(window);
}

void watch_session::draw_frame(float time) {
  if (demo_ready) {
    engine->begin_frame(time);
    // The player closes the window when the time line is over; watch mode
    // goes on, since a change may give it something to show again.
    if (engine->time_line_finished()) glfwSetWindowShouldClose(window, GLFW_FALSE);
    if (!engine->active_items.empty()) return;
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void watch_session::close() {
  stop_engine();
  watcher.reset();
  if (window != nullptr) glfwDestroyWindow(window);
  window = nullptr;
  if (glfw_started) glfwTerminate();
  glfw_started = false;
}

void watch_session::on_key(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
  auto* session = static_cast<watch_session*>(glfwGetWindowUserPointer(window));
  if (session == nullptr || action != GLFW_PRESS) return;
  switch (key) {
    case GLFW_KEY_ESCAPE:
      glfwSetWindowShouldClose(window, GLFW_TRUE);
      break;
    case GLFW_KEY_R:
      // R and Ctrl+R alike.
      session->full_reload_requested = true;
      break;
    default:
      break;
  }
}
