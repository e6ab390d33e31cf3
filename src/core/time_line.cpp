// The run phase: loading, the zero point of the demo clock and the frame
// loop that activates, draws and removes flow items.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <iostream>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/core_texts.h"
#include "core/demo_clock.h"
#include "core/demo_engine.h"
#include "core/stop_signals.h"
#include "resources/error_box.h"
#include "scripting/script_engine.h"
#include "spectrum/spectrum_sampler.h"

namespace {

void write_adding_line(const flow_item& item, float demo_time) {
  std::cout << core_texts::adding_effect << item.name << core_texts::item_start
            << static_cast<double>(item.start_time) << core_texts::item_end
            << static_cast<double>(item.end_time) << core_texts::at_time
            << static_cast<double>(demo_time) << std::endl;
}

}  // namespace

bool demo_engine::run() {
  try {
    return run_steps();
  } catch (const std::exception&) {
    // Loading a flow item's texts is what can outgrow memory here.
    if (window == nullptr) return false;
    return fatal_error(core_texts::flow_items_failed);
  }
}

// A stop signal ends loading at its next step, and the frame loop as ESC
// does: the frame it arrives in completes.
bool demo_engine::run_steps() {
  if (!prepare_time_line()) return false;
  const std::function<std::int64_t()> read_clock = clock ? clock : demo_clock_now;
  const std::int64_t zero_point = read_clock();
  if (stop_signal_received()) return false;
  if (!start_demo()) return false;
  glfwSwapInterval(1);
  glfwSetKeyCallback(window, on_key);
  music.start();

  frame_driver player;
  player.presented = [this] {
    if (frame_observer) frame_observer();
    glfwPollEvents();
    if (stop_signal_received()) glfwSetWindowShouldClose(window, GLFW_TRUE);
  };
  while (!glfwWindowShouldClose(window)) {
    const float demo_time = demo_seconds_since(zero_point, read_clock());
    // The player's window closes once the time line is over.
    if (frame(demo_time, player) == frame_result::time_line_over) {
      glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
  }
  return true;
}

bool demo_engine::prepare_time_line() {
  if (pre_load_all) {
    if (!preload()) return false;
  } else if (!pending_items.empty()) {
    pending_items.front().load(filesystem, &script_ready);
  }
  if (stop_signal_received()) return false;
  // An empty flow has no first item: nothing is loaded or started, and the
  // frame loop closes the window in its first frame.
  if (!pending_items.empty()) {
    pending_items.front().start(window_width, window_height, &script_ready);
  }
  // The music is decoded while loading, not in the first frame, once it is
  // known that a program samples its spectrum.
  if (spectrum_sampler.declared) spectrum.prepare(filesystem, music.path);
  // Room for every item up front: activation never moves the items already
  // active.
  active_items.reserve(active_items.size() + pending_items.size());
  return true;
}

bool demo_engine::start_demo() {
  if (on_start.empty()) return true;
  const script_outcome outcome = run_demo_script(on_start, on_start_name, on_start_origin, "onStart");
  // Ended by a stop request: the demo ends, with nothing to report.
  if (outcome == script_outcome::stopped) return false;
  return outcome == script_outcome::ran || fatal_error(core_texts::on_start_failed);
}

demo_engine::frame_result demo_engine::frame(float demo_time, const frame_driver& driver) {
  if (driver.load_before_draw && !load_item_drawn_at(demo_time)) return frame_result::load_failed;
  compute_frame_inputs(demo_time);
  if (driver.before_draw && !driver.before_draw(demo_time)) return frame_result::driver_stopped;
  activate_items(demo_time);
  const bool showing = draw_first_item(demo_time);
  if (driver.drawn && !driver.drawn(demo_time)) return frame_result::driver_stopped;
  if (driver.present && window != nullptr && !(driver.present_instead && driver.present_instead())) {
    glfwSwapBuffers(window);
  }
  if (driver.presented) driver.presented();
  remove_ended_items(demo_time);
  return showing ? frame_result::shown : frame_result::time_line_over;
}

void demo_engine::begin_frame(float demo_time) {
  compute_frame_inputs(demo_time);
  activate_items(demo_time);
  draw_first_item(demo_time);
}

void demo_engine::end_frame(float demo_time) { remove_ended_items(demo_time); }

bool demo_engine::load_item_drawn_at(float demo_time) {
  flow_item* item = item_drawn_at(demo_time);
  if (item == nullptr || item->is_loaded()) return true;
  // Activation moves the pending item, with what it has loaded, into the
  // active list.
  return item->load(filesystem, &script_ready);
}

bool demo_engine::start_failed_at(float demo_time) {
  const flow_item* item = item_drawn_at(demo_time);
  return item != nullptr && item->start_failed;
}

// Activation only appends to the active list, so its first item stays
// first; with none active, the first pending item that starts by then
// becomes first.
flow_item* demo_engine::item_drawn_at(float demo_time) {
  if (!active_items.empty()) return &active_items.front();
  for (flow_item& item : pending_items) {
    if (demo_time >= item.start_time) return &item;
  }
  return nullptr;
}

bool demo_engine::time_line_finished() const { return active_items.empty() && pending_items.empty(); }

bool demo_engine::seek(float demo_time) {
  compute_frame_inputs(demo_time);
  for (std::vector<flow_item>* list : {&active_items, &pending_items}) {
    for (flow_item& item : *list) item.stop();
    list->clear();
  }
  std::vector<flow_item> started;
  for (const flow_item& item : flow) {
    if (item.start_time > demo_time) {
      pending_items.push_back(item);
    } else if (item.end_time >= demo_time) {
      started.push_back(item);
    }
  }
  // Playing activates items in the order their start passes, and items that
  // start in the same frame in description order.
  std::stable_sort(started.begin(), started.end(), [](const flow_item& a, const flow_item& b) {
    return a.start_time < b.start_time;
  });
  active_items.reserve(started.size() + pending_items.size());
  for (flow_item& item : started) {
    write_adding_line(item, demo_time);
    active_items.push_back(std::move(item));
  }
  if (active_items.empty()) return true;
  flow_item& first = active_items.front();
  if (!first.load(filesystem, &script_ready)) return false;
  first.start(window_width, window_height, &script_ready);
  return true;
}

void demo_engine::on_key(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
  if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

// A load cut short by a stop signal is not a failed asset: loading just
// ends there.
bool demo_engine::preload() {
  for (texture_asset& texture : textures) {
    if (stop_signal_received()) return false;
    if (!texture.load(filesystem)) {
      return stop_signal_received() ? false : fatal_error(core_texts::textures_failed);
    }
  }
  for (flow_item& item : pending_items) {
    if (stop_signal_received()) return false;
    if (!item.load(filesystem, &script_ready)) {
      return stop_signal_received() ? false : fatal_error(core_texts::flow_items_failed);
    }
  }
  return true;
}

// The window goes before the box appears, and only once: shutdown finds it
// gone and does not destroy it again. An adopted window is the driver's to
// destroy.
bool demo_engine::fatal_error(const char* message) {
  glfwSetWindowShouldClose(window, GLFW_TRUE);
  if (!window_adopted) glfwDestroyWindow(window);
  window = nullptr;
  show_error_box(message);
  return false;
}

// One pass: started items move to the end of the active list, the others
// close up behind them in their order. Nothing is copied and nothing is
// erased from the front.
void demo_engine::activate_items(float demo_time) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_items.size(); ++i) {
    flow_item& item = pending_items[i];
    if (demo_time >= item.start_time) {
      write_adding_line(item, demo_time);
      active_items.push_back(std::move(item));
    } else {
      if (kept != i) pending_items[kept] = std::move(item);
      ++kept;
    }
  }
  pending_items.erase(pending_items.begin() + static_cast<std::ptrdiff_t>(kept),
                      pending_items.end());
}

bool demo_engine::draw_first_item(float demo_time) {
  if (active_items.empty()) return !pending_items.empty();
  flow_item& item = active_items.front();
  if (item.is_loaded()) {
    if (retry_failed_loads || !item.start_failed) item.start(window_width, window_height, &script_ready);
    item.render(demo_time, &script_ready);
  } else if (retry_failed_loads || !item.load_failed) {
    item.load(filesystem, &script_ready);
  }
  return true;
}

void demo_engine::remove_ended_items(float demo_time) {
  auto it = active_items.begin();
  while (it != active_items.end()) {
    if (it->end_time <= demo_time) {
      // Loaded or not: a load that failed leaves its attempt's objects.
      it->stop();
      std::cout << core_texts::removing_effect << it->name << core_texts::item_start
                << static_cast<double>(it->start_time) << core_texts::item_end
                << static_cast<double>(it->end_time) << std::endl;
      it = active_items.erase(it);
    } else {
      ++it;
    }
  }
}
