// What the watchdog costs: the same scripts run through script_engine_call
// with our Duktape (interrupt counter and execution-timeout check) and with
// Debian's shared libduktape, which has neither. The two engines cannot live
// in one process, so this file is built twice: bench_script_hook, and
// script_hook_baseline against the shared library. The benchmark runs the
// baseline as a child process in alternating rounds and keeps the best of
// each side, so that a disturbed moment hurts both alike. Ratios (goal: at
// most 1.03 each):
//  1. the 2 KB before-render script, 1000 runs (the call's own overhead);
//  2. the pure JavaScript build and flatten of 10,000 vertices (bytecode
//     execution, where the interrupt counter is paid).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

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
  std::printf("bench_script_hook: a benchmark script failed to run\n");
  std::exit(1);
}

double seconds_per_run(const bool& ready, const char* source, int iterations) {
  run_or_exit(ready, source);  // compiled and warm
  const double start = cpu_seconds();
  for (int i = 0; i < iterations; ++i) run_or_exit(ready, source);
  return (cpu_seconds() - start) / iterations;
}

// The engine of this process, ready for both workloads.
void start_engine(bool& ready) {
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

#ifdef KESTRUNE_SCRIPT_HOOK_BASELINE
bool measure_baseline(int rounds, figures& best) {
  const std::string command = std::string("'") + KESTRUNE_SCRIPT_HOOK_BASELINE + "' --measure " + std::to_string(rounds);
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  figures got;
  // The engine's own start-up lines come first; the figures are the last line.
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, child) != nullptr) {
    found = std::sscanf(line, "figures %lf %lf", &got.frame_script, &got.build) == 2 || found;
  }
  if (pclose(child) != 0 || !found) return false;
  best.frame_script = std::min(best.frame_script, got.frame_script);
  best.build = std::min(best.build, got.build);
  return true;
}
#endif

void print_ratio(const char* what, double ratio) {
  std::printf("bench_script_hook: %-62s %8.3f  (goal <= 1.03)\n", what, ratio);
  std::fflush(stdout);
}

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
#ifdef KESTRUNE_SCRIPT_HOOK_BASELINE
  figures hook;
  figures shared;
  for (int round = 0; round < 5; ++round) {
    const figures got = measure(ready, 3);
    hook.frame_script = std::min(hook.frame_script, got.frame_script);
    hook.build = std::min(hook.build, got.build);
    if (!measure_baseline(3, shared)) {
      std::printf("bench_script_hook: the baseline %s did not run\n", KESTRUNE_SCRIPT_HOOK_BASELINE);
      return 1;
    }
  }
  std::printf("bench_script_hook: before-render run %.1f us with the hook, %.1f us shared; "
              "10k build %.2f ms with the hook, %.2f ms shared\n",
              hook.frame_script * 1e6, shared.frame_script * 1e6, hook.build * 1e3, shared.build * 1e3);
  print_ratio("before-render script, hook / shared library", hook.frame_script / shared.frame_script);
  print_ratio("10k pure JS build and flatten, hook / shared library", hook.build / shared.build);
  script_engine_cleanup(ready);
  return 0;
#else
  return 2;
#endif
}
