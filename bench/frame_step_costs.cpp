// frame_step_costs [SECONDS...]: the engine's CPU time per frame step of the
// packed showcase at the given demo times (by default one in each scene),
// the mean of 60 steps each, in milliseconds. bench/web/bench_web.js sets
// these figures against the web player's for the same frames; alone, it
// prints them. Needs a display (run it under scripts/with-display).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench_mode.h"
#include "bench_showcase.h"
#include "core/demo_engine.h"
#include "frame_step_timing.h"

namespace fs = std::filesystem;

namespace {



class discard_buffer : public std::streambuf {
protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::cerr << "frame_step_costs: needs a display (run it under scripts/with-display)" << std::endl;
    return 1;
  }
  std::vector<float> times = {4, 11, 19, 27, 35, 41, 45};
  if (argc > 1) {
    times.clear();
    for (int i = 1; i < argc; ++i) times.push_back(std::strtof(argv[i], nullptr));
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("vblank_mode", "0", 1);
  const fs::path root = fs::temp_directory_path() / ("bench-frame-step-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  std::string error;
  if (!bench::pack_showcase(root, error)) {
    std::cerr << "frame_step_costs: " << error << std::endl;
    return 1;
  }
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  discard_buffer discarded;
  std::streambuf* const player_output = std::cout.rdbuf(&discarded);
  std::vector<double> costs;
  bool ok = false;
  {
    demo_engine engine;
    if (engine.init() && engine.prepare_time_line()) {
      ok = true;
      const int steps = bench::full_or_smoke(60, 5);
      for (float t : times) costs.push_back(mean_of(frame_step_costs(engine, t, steps)));
      engine.shutdown();
    }
  }
  std::cout.rdbuf(player_output);
  fs::current_path(previous);
  fs::remove_all(root);
  if (!ok) {
    std::cerr << "frame_step_costs: the showcase did not load" << std::endl;
    return 1;
  }
  for (std::size_t i = 0; i < times.size(); ++i) {
    std::cout << "frame step at " << times[i] << " s: " << costs[i] << " ms" << std::endl;
  }
  return 0;
}
