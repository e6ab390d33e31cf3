// The web player: the player's three phases in a page. The browser owns the
// loop, so the frame loop becomes one call of the engine's frame step per
// animation frame; everything else (loading, the clock, the music, the end
// marker) is the player's.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <emscripten.h>

#include "frame_step_timing.h"
#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "core/gl_window.h"
#include "resources/error_box.h"
#include "resources/error_box_web.h"
#include "web/web_clock.h"
#include "web/web_page.h"
#include "web/web_texts.h"

namespace {

struct web_session {
  demo_engine engine;
  GLFWwindow* window = nullptr;
  web_clock clock;
  bool first_frame_drawn = false;
  demo_engine::frame_driver driver;
  bool ended = false;
};

web_session& session() {
  static web_session* running = new web_session;
  return *running;
}

void end_demo() {
  web_session& s = session();
  if (s.ended) return;
  s.ended = true;
  emscripten_cancel_main_loop();
  s.engine.shutdown();
  if (s.window != nullptr) {
    glfwDestroyWindow(s.window);
    s.window = nullptr;
  }
  glfwTerminate();
  std::cout << core_texts::end_of_demo << std::endl;
  web_page_demo_ended();
}

void on_key(GLFWwindow* window, int key, int, int action, int) {
  if (action == GLFW_PRESS && key == GLFW_KEY_ESCAPE) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

void frame_step() {
  web_session& s = session();
  if (s.window == nullptr || glfwWindowShouldClose(s.window)) {
    end_demo();
    return;
  }
  const auto demo_time = static_cast<float>(s.clock.time(s.engine));
  const demo_engine::frame_result shown = s.engine.frame(demo_time, s.driver);
  if (!s.first_frame_drawn) {
    s.first_frame_drawn = true;
    web_page_first_frame();
  }
  if (shown == demo_engine::frame_result::time_line_over) end_demo();
}

// The window is the page's canvas, of the description's size or, when it
// asks for the screen's, of the page's viewport; the page scales it to fit.
bool open_canvas(web_session& s) {
  if (glfwInit() != GLFW_TRUE) {
    show_error_box(core_texts::glfw_init_failed);
    return false;
  }
  const description_settings& screen = s.engine.screen_settings();
  window_settings settings;
  settings.width = screen.width;
  settings.height = screen.height;
  if (screen.native_screen) web_page_viewport(settings.width, settings.height);
  const opened_window opened = open_gl_window(settings);
  if (opened.window == nullptr) {
    show_error_box(opened.problem);
    return false;
  }
  s.window = opened.window;
  s.engine.adopt_window(s.window, settings.width, settings.height);
  glfwSetKeyCallback(s.window, on_key);
  return true;
}

bool start(web_session& s) {
  if (!s.engine.load_demo()) return false;
  if (!open_canvas(s)) return false;
  if (!s.engine.prepare_time_line()) return false;
  if (!s.engine.start_demo()) return false;
  s.engine.play_music();
  s.clock.start();
  return true;
}

// For tests: one frame at `demo_time`, as a seek there shows it, drawn
// until the page is closed; no music.
bool draw_still(web_session& s, float demo_time) {
  if (!s.engine.load_demo() || !open_canvas(s) || !s.engine.prepare_time_line()) return false;
  s.engine.seek(demo_time);
  s.driver.load_before_draw = true;
  s.engine.frame(demo_time, s.driver);
  web_page_still_drawn();
  return true;
}

// For the web benchmark: the engine's CPU time per frame step at each of
// `times`, as the native frame_step_costs measures it, handed to the page.
bool measure_frame_steps(web_session& s, int count, const std::vector<float>& times) {
  if (!s.engine.load_demo() || !open_canvas(s) || !s.engine.prepare_time_line()) return false;
  std::string medians;
  for (float t : times) {
    if (!medians.empty()) medians += ',';
    medians += std::to_string(mean_of(frame_step_costs(s.engine, t, count)));
  }
  web_page_bench_done("[" + medians + "]");
  return true;
}

// "--bench COUNT SECONDS..." from the page's ?bench=COUNT,SECONDS,...
bool bench_request(int argc, char** argv, int& count, std::vector<float>& times) {
  if (argc < 4 || std::strcmp(argv[1], "--bench") != 0) return false;
  count = std::atoi(argv[2]);
  for (int i = 3; i < argc; ++i) times.push_back(std::strtof(argv[i], nullptr));
  return count > 0;
}

// "--still SECONDS" from the page's ?still=; anything else plays.
bool still_time(int argc, char** argv, float& demo_time) {
  if (argc != 3 || std::strcmp(argv[1], "--still") != 0) return false;
  char* end = nullptr;
  demo_time = std::strtof(argv[2], &end);
  return end != argv[2] && *end == '\0' && demo_time >= 0.0f;
}

}  // namespace

// What the page may ask of a playing demo (Module._kestrune_pause() ...).
extern "C" {
EMSCRIPTEN_KEEPALIVE void kestrune_pause() { session().clock.pause(session().engine); }
EMSCRIPTEN_KEEPALIVE void kestrune_resume() { session().clock.resume(session().engine); }
EMSCRIPTEN_KEEPALIVE void kestrune_seek(double seconds) {
  if (!session().ended) session().clock.seek(session().engine, seconds);
}
EMSCRIPTEN_KEEPALIVE double kestrune_demo_time() { return session().clock.time(session().engine); }
}

int main(int argc, char** argv) {
  set_web_error_box_hook(web_page_error_box);
  std::cout << core_texts::banner << std::endl;
  if (chdir(web_texts::demo_folder) != 0) {
    show_error_box(web_texts::no_demo_folder);
    end_demo();
    return 0;
  }
  web_session& s = session();
  float still = 0.0f;
  if (still_time(argc, argv, still)) {
    if (!draw_still(s, still)) end_demo();
    return 0;
  }
  int count = 0;
  std::vector<float> times;
  if (bench_request(argc, argv, count, times)) {
    if (!measure_frame_steps(s, count, times)) end_demo();
    return 0;
  }
  if (!start(s)) {
    end_demo();
    return 0;
  }
  // The browser calls the frame step at its display's rate, as a swap
  // interval of one paces the native player.
  emscripten_set_main_loop(frame_step, 0, false);
  return 0;
}
