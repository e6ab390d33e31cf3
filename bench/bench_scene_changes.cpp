// bench_scene_changes: the packed showcase played through the player's own
// frame loop on a stepped clock (a frame every 1/30 s of demo time near a
// scene change, every quarter second elsewhere, so that a run takes as long
// as its frames take to draw, not the demo's 47 s), and for each of its
// scene changes the worst frame within half a second of demo time of the
// change against the median frame of the whole run. A scene change should
// cost what any frame costs: the goal is at most 1.5 as the median over
// the changes. On a shared machine other work only ever adds time, so each
// change's figure is its best run; the median frames show the disturbance.
// Needs a display (run it under scripts/with-display).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_showcase.h"
#include "core/demo_engine.h"

namespace fs = std::filesystem;

namespace {

constexpr int runs = 5;
constexpr double near_step = 1.0 / 30.0;
constexpr double far_step = 0.25;
constexpr double window_seconds = 0.5;

// The player's lines would only slow the frames they are written in.
class discard_buffer : public std::streambuf {
protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct played_run {
  std::vector<double> demo_times;  // of each frame after the first
  std::vector<double> frame_ms;    // swap to swap
  std::vector<double> changes;     // start of every item but the first
};

// One play of the demo in the working folder, start to end of its flow.
bool play_once(played_run& run) {
  demo_engine engine;
  // The first read is the zero point; every later one is the next frame's.
  double demo_time = 0.0;
  bool first_read = true;
  engine.clock = [&] {
    if (!first_read) {
      bool near = false;
      for (double change : run.changes) near = near || std::fabs(demo_time - change) <= window_seconds + far_step;
      demo_time += near ? near_step : far_step;
    }
    first_read = false;
    return static_cast<std::int64_t>(std::llround(demo_time * 1e9));
  };
  std::int64_t last_swap = 0;
  engine.frame_observer = [&] {
    const std::int64_t swap = now_ns();
    if (last_swap != 0) {
      run.demo_times.push_back(demo_time);
      run.frame_ms.push_back(static_cast<double>(swap - last_swap) / 1e6);
    }
    last_swap = swap;
  };
  if (!engine.init()) return false;
  for (const flow_item& item : engine.flow) {
    if (item.start_time > 0.0f) run.changes.push_back(static_cast<double>(item.start_time));
  }
  engine.run();
  engine.shutdown();
  return !run.frame_ms.empty();
}

// The worst frame within the window around `change`, in milliseconds.
double worst_near(const played_run& run, double change) {
  double worst = 0.0;
  for (std::size_t i = 0; i < run.frame_ms.size(); ++i) {
    if (std::fabs(run.demo_times[i] - change) <= window_seconds) worst = std::max(worst, run.frame_ms[i]);
  }
  return worst;
}

}  // namespace

int main() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::cerr << "bench_scene_changes: needs a display (run it under scripts/with-display)"
              << std::endl;
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Unsynchronised, so that a refresh rate cannot pace the frames.
  setenv("vblank_mode", "0", 1);
  setenv("__GL_SYNC_TO_VBLANK", "0", 1);
  const fs::path root = fs::temp_directory_path() / ("bench-scene-changes-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  std::string error;
  if (!bench::pack_showcase(root, error)) {
    std::cerr << "bench_scene_changes: " << error << std::endl;
    return 1;
  }
  discard_buffer discarded;
  std::streambuf* const player_output = std::cout.rdbuf(&discarded);
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  std::vector<double> medians;
  std::vector<std::vector<double>> ratios;  // per change, one per run
  std::vector<double> changes;
  bool ok = true;
  for (int r = 0; r < runs && ok; ++r) {
    played_run run;
    ok = play_once(run);
    if (!ok) break;
    const double typical = median(run.frame_ms);
    medians.push_back(typical);
    changes = run.changes;
    ratios.resize(changes.size());
    for (std::size_t c = 0; c < changes.size(); ++c) ratios[c].push_back(worst_near(run, changes[c]) / typical);
  }
  fs::current_path(previous);
  fs::remove_all(root);
  std::cout.rdbuf(player_output);
  if (!ok || changes.empty()) {
    std::cerr << "bench_scene_changes: the showcase did not play" << std::endl;
    return 1;
  }
  std::printf("bench_scene_changes: worst frame within %.1f s of each scene change of the packed "
              "showcase against the median frame (stepped clock; best of %d runs)\n",
              window_seconds, runs);
  std::printf("    %-44s %9.3f ms (fastest run %.3f)\n", "median frame, median of the runs",
              median(medians), *std::min_element(medians.begin(), medians.end()));
  std::vector<double> per_change;
  for (std::size_t c = 0; c < changes.size(); ++c) {
    per_change.push_back(*std::min_element(ratios[c].begin(), ratios[c].end()));
    std::printf("    change at %5.1f s %-26s %9.2f x\n", changes[c], "", per_change.back());
  }
  std::printf("    %-44s %9.2f x (goal: at most 1.5)\n", "median over the changes", median(per_change));
  return 0;
}
