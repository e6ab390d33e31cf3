// The player's side of each measurement: the real demo_engine, watched
// through its frame observer, or its start-up work taken phase by phase.

#include <chrono>
#include <iostream>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "bench_player.h"
#include "core/demo_engine.h"

namespace bench {

int child_player_startup(const std::string& result) {
  demo_engine engine;
  std::int64_t first = 0;
  engine.frame_observer = [&] {
    if (first != 0) return;
    first = now_ns();
    glfwSetWindowShouldClose(engine.window, GLFW_TRUE);
  };
  std::cout << "Kestrune Demo Engine - v3.1" << std::endl;
  if (engine.init()) {
    engine.run();
    engine.shutdown();
  }
  return first != 0 && write_numbers(result, {static_cast<double>(first)}) ? 0 : 1;
}

namespace {

class phase_clock {
public:
  double lap() {
    const std::int64_t now = now_ns();
    const double ms = static_cast<double>(now - last_) / 1e6;
    last_ = now;
    return ms;
  }

private:
  std::int64_t last_ = now_ns();
};

}  // namespace

int child_player_phases(const std::string& result) {
  demo_engine engine;
  phase_clock clock;
  std::vector<double> phases;
  engine.filesystem.open();
  phases.push_back(clock.lap());  // archive
  if (!engine.load_description(engine.filesystem)) return 1;
  phases.push_back(clock.lap());  // description
  if (!engine.choose_default_music() || !engine.music.load(engine.filesystem)) return 1;
  phases.push_back(clock.lap());  // music
  if (glfwInit() != GLFW_TRUE) return 1;
  GLFWwindow* window = open_player_like_window(engine.width, engine.height);
  if (window == nullptr) return 1;
  phases.push_back(clock.lap());  // window
  for (texture_asset& texture : engine.textures) texture.load(engine.filesystem);
  phases.push_back(clock.lap());  // textures
  for (flow_item& item : engine.pending_items) item.load(engine.filesystem, &engine.script_ready);
  phases.push_back(clock.lap());  // shaders
  if (engine.pending_items.empty()) return 1;
  flow_item& first = engine.pending_items.front();
  first.start(engine.width, engine.height, &engine.script_ready);
  first.render(0.0f, &engine.script_ready);
  glfwSwapBuffers(window);
  phases.push_back(clock.lap());  // first frame
  engine.filesystem.close();
  engine.music.unload();
  glfwDestroyWindow(window);
  glfwTerminate();
  return write_numbers(result, phases) ? 0 : 1;
}

int child_player_frames(const std::string& result, int frames) {
  demo_engine engine;
  std::vector<std::int64_t> swaps;
  swaps.reserve(static_cast<std::size_t>(warm_up_frames + frames + 1));
  engine.frame_observer = [&] {
    swaps.push_back(now_ns());
    if (static_cast<int>(swaps.size()) > warm_up_frames + frames) {
      glfwSetWindowShouldClose(engine.window, GLFW_TRUE);
    }
  };
  if (!engine.init()) return 1;
  engine.run();
  engine.shutdown();
  if (static_cast<int>(swaps.size()) <= warm_up_frames + frames) return 1;
  const std::int64_t span = swaps[static_cast<std::size_t>(warm_up_frames + frames)] -
                            swaps[static_cast<std::size_t>(warm_up_frames)];
  return write_numbers(result, {static_cast<double>(span) / 1e6 / frames}) ? 0 : 1;
}

}  // namespace bench
