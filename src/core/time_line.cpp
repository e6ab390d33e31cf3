// The run phase: loading, the zero point of the demo clock and the frame
// loop that activates, draws and removes flow items.

#include <cstddef>
#include <iostream>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/core_texts.h"
#include "core/demo_clock.h"
#include "core/demo_engine.h"
#include "resources/error_box.h"
#include "scripting/script_engine.h"

bool demo_engine::run() {
  if (pre_load_all) {
    if (!preload()) return false;
  } else if (!pending_items.empty()) {
    pending_items.front().load(filesystem, &script_ready);
  }
  // An empty flow has no first item: nothing is loaded or started, and the
  // frame loop closes the window in its first frame.
  if (!pending_items.empty()) {
    pending_items.front().start(window_width, window_height, &script_ready);
  }
  // Items are copied into the active list; room for all of them up front
  // spares copies of the items already there.
  active_items.reserve(active_items.size() + pending_items.size());

  const std::int64_t zero_point = demo_clock_now();
  if (!on_start.empty() && !script_engine_run(script_ready, on_start.c_str())) {
    return fatal_error(core_texts::on_start_failed);
  }
  glfwSwapInterval(1);
  glfwSetKeyCallback(window, on_key);
  music.start();

  while (!glfwWindowShouldClose(window)) {
    const float demo_time = demo_seconds_since(zero_point, demo_clock_now());
    activate_items(demo_time);
    draw_first_item(demo_time);
    glfwSwapBuffers(window);
    if (frame_observer) frame_observer();
    glfwPollEvents();
    remove_ended_items(demo_time);
  }
  return true;
}

void demo_engine::on_key(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
  if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

bool demo_engine::preload() {
  for (texture_asset& texture : textures) {
    if (!texture.load(filesystem)) return fatal_error(core_texts::textures_failed);
  }
  for (flow_item& item : pending_items) {
    if (!item.load(filesystem, &script_ready)) return fatal_error(core_texts::flow_items_failed);
  }
  return true;
}

// The window goes before the box appears, and only once: shutdown finds it
// gone and does not destroy it again.
bool demo_engine::fatal_error(const char* message) {
  glfwSetWindowShouldClose(window, GLFW_TRUE);
  glfwDestroyWindow(window);
  window = nullptr;
  show_error_box(message);
  return false;
}

void demo_engine::activate_items(float demo_time) {
  std::int32_t count = static_cast<std::int32_t>(pending_items.size());
  std::int32_t i = 0;
  while (i < count) {
    const flow_item& item = pending_items[static_cast<std::size_t>(i)];
    if (demo_time >= item.start_time) {
      std::cout << core_texts::adding_effect << item.name << core_texts::item_start
                << static_cast<double>(item.start_time) << core_texts::item_end
                << static_cast<double>(item.end_time) << core_texts::at_time
                << static_cast<double>(demo_time) << std::endl;
      active_items.push_back(item);
      pending_items.erase(pending_items.begin() + i);
      --count;
    } else {
      ++i;
    }
  }
}

void demo_engine::draw_first_item(float demo_time) {
  if (active_items.empty()) {
    if (pending_items.empty()) glfwSetWindowShouldClose(window, GLFW_TRUE);
    return;
  }
  flow_item& item = active_items.front();
  if (item.is_loaded()) {
    item.start(window_width, window_height, &script_ready);
    item.render(demo_time, &script_ready);
  } else {
    item.load(filesystem, &script_ready);
  }
}

void demo_engine::remove_ended_items(float demo_time) {
  auto it = active_items.begin();
  while (it != active_items.end()) {
    if (it->end_time <= demo_time) {
      if (it->is_loaded()) it->stop();
      std::cout << core_texts::removing_effect << it->name << core_texts::item_start
                << static_cast<double>(it->start_time) << core_texts::item_end
                << static_cast<double>(it->end_time) << std::endl;
      it = active_items.erase(it);
    } else {
      ++it;
    }
  }
}
