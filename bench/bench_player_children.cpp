// The player's side of the in-process measurements: the real demo_engine,
// watched through its frame observer, or its start-up taken phase by phase.

#include <chrono>
#include <iostream>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "bench_player.h"
#include "core/demo_engine.h"
#include "scripting/script_engine.h"

namespace bench {

// The player's start-up through the engine's own pieces, in the order init
// and run take them, with a time stamp (steady clock, nanoseconds) after
// each: the parent subtracts the moment it started this process, so that
// the phases and their total come from one and the same run.
int child_player_phases(const std::string& result) {
  std::vector<double> stamps;
  const auto stamp = [&] { stamps.push_back(static_cast<double>(now_ns())); };
  demo_engine engine;
  stamp();  // process start and libraries done
  engine.filesystem.open();
  stamp();  // archive
  if (!engine.load_description(engine.filesystem)) return 1;
  stamp();  // description
  if (!engine.on_load.empty() && !script_engine_run(engine.script_ready, engine.on_load.c_str()))
    return 1;
  stamp();  // onLoad
  if (!engine.choose_default_music() || !engine.music.load(engine.filesystem)) return 1;
  stamp();  // music loaded
  if (glfwInit() != GLFW_TRUE || !engine.open_window()) return 1;
  stamp();  // window
  if (!engine.prepare_time_line()) return 1;
  stamp();  // textures and flow items (preLoadAll), first item started
  if (!engine.start_demo()) return 1;
  stamp();  // onStart
  engine.music.start();
  stamp();  // music playing
  engine.frame(0.0f, demo_engine::frame_driver{});
  stamp();  // first frame
  engine.shutdown();
  return write_numbers(result, stamps) ? 0 : 1;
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
