// What the watchdog costs: the same scripts run through script_engine_call
// with our Duktape (interrupt counter and execution-timeout check), with
// Debian's shared libduktape, which has neither, and with our own build of
// the same source without them (so the hook alone differs). Two engines
// cannot live in one process, so this file is built three times:
// bench_script_hook, script_hook_shared and script_hook_unhooked. The
// benchmark runs the baselines as child processes in alternating rounds and
// keeps the best of each side, so that a disturbed moment hurts all alike.
// Ratios against each baseline (goal: at most 1.03 each):
//  1. the 2 KB before-render script, 1000 runs (the call's own overhead);
//  2. the pure JavaScript build and flatten of 10,000 vertices (bytecode
//     execution, where the interrupt counter is paid).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bench_mode.h"
#include "bench_script_sources.h"
#include "scripting/script_engine.h"

using namespace bench_scripts;

namespace {

struct figures {
  double frame_script = 1e30;  // seconds per run
  double build = 1e30;
};

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void run_or_exit(const bool& ready, const char* source) {
  if (script_engine_call(ready, source, script_budget::per_frame) == script_outcome::ran) return;
  std::printf("bench_script_hook: a benchmark script failed to run: %.40s\n", source);
  std::exit(1);
}

double seconds_per_run(const bool& ready, const char* source, int iterations) {
  run_or_exit(ready, source);  // compiled and warm
  const double start = cpu_seconds();
  for (int i = 0; i < iterations; ++i) run_or_exit(ready, source);
  return (cpu_seconds() - start) / iterations;
}

// The engine of this process, ready for both workloads.
// The limit is far away: a busy machine must not end a run, while the hook
// still looks at the clock as often as it always does.
void start_engine(bool& ready) {
  script_watchdog_set_limits({600.0, 600.0});
  if (!script_engine_init(ready)) std::exit(1);
  run_or_exit(ready, js_build_setup);
  run_or_exit(ready, "benchSeed(10000);");
}

// The best of a few rounds of both workloads in this process.
figures measure(const bool& ready, int rounds) {
  figures best;
  for (int round = 0; round < rounds; ++round) {
    best.frame_script = std::min(best.frame_script, seconds_per_run(ready, before_render_script, 1000));
    best.build = std::min(best.build, seconds_per_run(ready, js_build_script, 10));
  }
  return best;
}

#ifdef KESTRUNE_SCRIPT_HOOK_SHARED
bool measure_child(const char* program, int rounds, figures& best) {
  const std::string command = std::string("'") + program + "' --measure " + std::to_string(rounds);
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  figures got;
  // The engine's own start-up lines come first; the figures are the last line.
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, child) != nullptr) {
    found = std::sscanf(line, "figures %lf %lf", &got.frame_script, &got.build) == 2 || found;
  }
  if (pclose(child) != 0 || !found) {
    std::printf("bench_script_hook: the baseline %s did not run\n", program);
    return false;
  }
  best.frame_script = std::min(best.frame_script, got.frame_script);
  best.build = std::min(best.build, got.build);
  return true;
}

void print_ratio(const char* what, double ratio) {
  std::printf("bench_script_hook: %-62s %8.3f  (goal <= 1.03)\n", what, ratio);
  std::fflush(stdout);
}

void print_side(const char* name, const figures& side) {
  std::printf("bench_script_hook: %-9s before-render run %7.2f us, 10k build %7.3f ms\n", name,
              side.frame_script * 1e6, side.build * 1e3);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bool ready = false;
  start_engine(ready);
  if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) {
    const figures got = measure(ready, std::atoi(argv[2]));
    std::printf("figures %.9g %.9g\n", got.frame_script, got.build);
    script_engine_cleanup(ready);
    return 0;
  }
#ifdef KESTRUNE_SCRIPT_HOOK_SHARED
  figures hook;
  figures shared;
  figures unhooked;
  const int rounds = bench::full_or_smoke(5, 1);
  const int rounds_per_process = bench::full_or_smoke(3, 1);
  for (int round = 0; round < rounds; ++round) {
    const figures got = measure(ready, rounds_per_process);
    hook.frame_script = std::min(hook.frame_script, got.frame_script);
    hook.build = std::min(hook.build, got.build);
    if (!measure_child(KESTRUNE_SCRIPT_HOOK_SHARED, rounds_per_process, shared)) return 1;
    if (!measure_child(KESTRUNE_SCRIPT_HOOK_UNHOOKED, rounds_per_process, unhooked)) return 1;
  }
  print_side("hook", hook);
  print_side("shared", shared);
  print_side("unhooked", unhooked);
  print_ratio("before-render script, hook / shared library", hook.frame_script / shared.frame_script);
  print_ratio("10k pure JS build and flatten, hook / shared library", hook.build / shared.build);
  print_ratio("before-render script, hook / same build without it", hook.frame_script / unhooked.frame_script);
  print_ratio("10k pure JS build and flatten, hook / same build without it", hook.build / unhooked.build);
  script_engine_cleanup(ready);
  return 0;
#else
  return 2;
#endif
}
