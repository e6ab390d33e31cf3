// bench_scene_changes: the packed showcase played through the player's own
// frame loop on a stepped clock (a frame every 1/30 s of demo time near a
// scene change, every quarter second elsewhere, so that a run takes as long
// as its frames take to draw, not the demo's 47 s), and for each of its
// scene changes the worst frame within half a second of demo time of the
// change against the median frame of the whole run. A scene change should
// cost what any frame costs: the goal is at most 1.5 as the median over
// the changes. On a shared machine other work only ever adds time, so each
// change's figure is its best run; the median frames show the disturbance.
//
// The showcase's scenes do not cost the same (a frame of its first scene
// takes about twice the median frame wherever it is drawn), and the worst
// of some thirty frames on a busy machine is a disturbance more often than
// not. So that the figures tell what a change adds from what its scenes
// and the machine cost anyway, each change also gets:
// - scenes/median: the larger median frame of the items drawn around it
//   against the median frame, the least the first figure can be;
// - worst/item: the worst frame around it against the median frame of the
//   item that frame draws;
// and the middle of every item, where nothing changes, is stepped and
// measured in the same way: its worst/item is what a window of frames
// costs with no change in it. A change adds nothing when its worst/item is
// that of the quiet windows.
// Needs a display (run it under scripts/with-display).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bench_mode.h"
#include "bench_showcase.h"
#include "core/demo_engine.h"

namespace fs = std::filesystem;

namespace {

const int runs = bench::full_or_smoke(5, 1);
constexpr double near_step = 1.0 / 30.0;
constexpr double far_step = 0.25;
constexpr double window_seconds = 0.5;
// An item is known by its start: no two items of the showcase share one.
constexpr double no_item = -1.0;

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

bool within(double demo_time, const std::vector<double>& centres, double reach) {
  for (double centre : centres) {
    if (std::fabs(demo_time - centre) <= reach) return true;
  }
  return false;
}

struct played_run {
  std::vector<double> demo_times;   // of each frame after the first
  std::vector<double> frame_ms;     // swap to swap
  std::vector<double> frame_items;  // the start of the item each frame drew
  std::vector<double> changes;      // start of every item but the first
  std::vector<std::string> change_names;  // the item starting there
  std::vector<double> quiet;        // the middle of every item
  std::vector<std::string> quiet_names;
};

// One play of the demo in the working folder, start to end of its flow.
bool play_once(played_run& run) {
  demo_engine engine;
  // The first read is the zero point; every later one is the next frame's.
  double demo_time = 0.0;
  bool first_read = true;
  engine.clock = [&] {
    if (!first_read) {
      const double reach = window_seconds + far_step;
      const bool near = within(demo_time, run.changes, reach) || within(demo_time, run.quiet, reach);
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
      // Removal comes after this call: the first active item is the one drawn.
      run.frame_items.push_back(engine.active_items.empty()
                                    ? no_item
                                    : static_cast<double>(engine.active_items.front().start_time));
    }
    last_swap = swap;
  };
  if (!engine.init()) return false;
  for (const flow_item& item : engine.flow) {
    run.quiet.push_back((static_cast<double>(item.start_time) + static_cast<double>(item.end_time)) / 2.0);
    run.quiet_names.push_back(item.name);
    if (item.start_time <= 0.0f) continue;
    run.changes.push_back(static_cast<double>(item.start_time));
    run.change_names.push_back(item.name);
  }
  engine.run();
  engine.shutdown();
  return !run.frame_ms.empty();
}

// The median frame as the stepping would give it without the quiet
// windows: their frames come at a near step where it would have taken a far
// one, so each counts for the part of a far step it stands for, and the
// figure the goal is set for stays what it was.
double median_frame(const played_run& run) {
  std::vector<std::pair<double, double>> weighted;  // frame, weight
  double total = 0.0;
  for (std::size_t i = 0; i < run.frame_ms.size(); ++i) {
    const bool quiet = within(run.demo_times[i], run.quiet, window_seconds + far_step) &&
                       !within(run.demo_times[i], run.changes, window_seconds + far_step);
    const double weight = quiet ? near_step / far_step : 1.0;
    weighted.emplace_back(run.frame_ms[i], weight);
    total += weight;
  }
  std::sort(weighted.begin(), weighted.end());
  double reached = 0.0;
  for (const auto& [frame, weight] : weighted) {
    reached += weight;
    if (reached > total / 2.0) return frame;
  }
  return weighted.empty() ? 0.0 : weighted.back().first;
}

// Each item's median frame over its frames away from every change.
std::map<double, double> item_medians(const played_run& run) {
  std::map<double, std::vector<double>> frames;
  for (std::size_t i = 0; i < run.frame_ms.size(); ++i) {
    if (!within(run.demo_times[i], run.changes, window_seconds))
      frames[run.frame_items[i]].push_back(run.frame_ms[i]);
  }
  std::map<double, double> medians;
  for (const auto& [item, times] : frames) medians[item] = median(times);
  return medians;
}

// One window's figures in one run.
struct window_figures {
  double against_median = 0.0;  // worst frame / the run's median frame
  double scenes_alone = 0.0;    // the items' own median frames / the run's median
  double against_item = 0.0;    // worst of each frame / its item's median frame
};

window_figures figures_near(const played_run& run, double centre, double typical,
                            const std::map<double, double>& items) {
  window_figures figures;
  double worst = 0.0;
  double scenes = 0.0;
  for (std::size_t i = 0; i < run.frame_ms.size(); ++i) {
    if (std::fabs(run.demo_times[i] - centre) > window_seconds) continue;
    worst = std::max(worst, run.frame_ms[i]);
    // An item drawn only near changes has no frames of its own to go by.
    const auto own = items.find(run.frame_items[i]);
    const double item_typical = own != items.end() ? own->second : typical;
    scenes = std::max(scenes, item_typical);
    figures.against_item = std::max(figures.against_item, run.frame_ms[i] / item_typical);
  }
  figures.against_median = worst / typical;
  figures.scenes_alone = scenes / typical;
  return figures;
}

// Each window's figures over the runs: one list per window.
struct windows {
  std::vector<double> centres;
  std::vector<std::string> names;
  std::vector<std::vector<window_figures>> runs;

  void add_run(const played_run& run, double typical, const std::map<double, double>& items) {
    runs.resize(centres.size());
    for (std::size_t w = 0; w < centres.size(); ++w)
      runs[w].push_back(figures_near(run, centres[w], typical, items));
  }
  // The best run of window `w` for one figure.
  double best(std::size_t w, double window_figures::*figure) const {
    double least = runs[w].front().*figure;
    for (const window_figures& run : runs[w]) least = std::min(least, run.*figure);
    return least;
  }
  // Prints one line per window, then the medians over the windows, which
  // it returns.
  window_figures print(const char* place, const char* summary) const {
    std::vector<double> against_median;
    std::vector<double> scenes_alone;
    std::vector<double> against_item;
    for (std::size_t w = 0; w < centres.size(); ++w) {
      against_median.push_back(best(w, &window_figures::against_median));
      scenes_alone.push_back(best(w, &window_figures::scenes_alone));
      against_item.push_back(best(w, &window_figures::against_item));
      const std::string label = std::string(place) + " " + names[w];
      std::printf("    %5.1f s %-26s %10.2f x %10.2f x %10.2f x\n", centres[w], label.c_str(),
                  against_median.back(), scenes_alone.back(), against_item.back());
    }
    const window_figures medians{median(against_median), median(scenes_alone), median(against_item)};
    std::printf("    %-34s %10.2f x %10.2f x %10.2f x\n", summary, medians.against_median,
                medians.scenes_alone, medians.against_item);
    return medians;
  }
};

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
  windows changes;
  windows quiet;
  bool ok = true;
  for (int r = 0; r < runs && ok; ++r) {
    played_run run;
    ok = play_once(run);
    if (!ok) break;
    const double typical = median_frame(run);
    medians.push_back(typical);
    changes.centres = run.changes;
    changes.names = run.change_names;
    quiet.centres = run.quiet;
    quiet.names = run.quiet_names;
    const std::map<double, double> items = item_medians(run);
    changes.add_run(run, typical, items);
    quiet.add_run(run, typical, items);
  }
  fs::current_path(previous);
  fs::remove_all(root);
  std::cout.rdbuf(player_output);
  if (!ok || changes.centres.empty()) {
    std::cerr << "bench_scene_changes: the showcase did not play" << std::endl;
    return 1;
  }
  std::printf("bench_scene_changes: worst frame within %.1f s of each scene change of the packed "
              "showcase against the median frame (stepped clock; best of %d runs)\n",
              window_seconds, runs);
  std::printf("    %-44s %9.3f ms (fastest run %.3f)\n", "median frame, median of the runs",
              median(medians), *std::min_element(medians.begin(), medians.end()));
  std::printf("    %-34s %12s %12s %12s\n", "", "worst/median", "scenes/median", "worst/item");
  const window_figures near_changes = changes.print("change to", "median over the changes");
  const window_figures near_nothing = quiet.print("middle of", "median over the quiet windows");
  std::printf("    worst frame near a change against the median frame: %.2f x (goal: at most 1.5; "
              "the scenes' own frames alone: %.2f x)\n",
              near_changes.against_median, near_changes.scenes_alone);
  std::printf("    what a change adds (worst/item near the changes against the quiet windows): "
              "%.2f x (1.0 adds nothing)\n",
              near_changes.against_item / near_nothing.against_item);
  return 0;
}
