// Ratios, all measured in one run:
//  1. a 2 KB before-render style script run 1000 times through
//     script_engine_run without the compiled-script cache against with it
//     (goal: at least 5);
//  2. a getGeometry + setGeometry round trip of 10,000 vertices against a
//     script that does the same work in pure JavaScript in the same heap:
//     builds the same object graph from flat arrays and walks it back into
//     flat arrays (goal: at most 1.5);
//  3. the round trip of 100,000 vertices against that of 10,000 (goal: at
//     most 12, i.e. linear).
#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <string>

#include "bench_mode.h"
#include "bench_script_sources.h"
#include "scripting/script_engine.h"
#include "scripting/script_exchange.h"

using namespace bench_scripts;

namespace {

const char* const round_trip_script = "setGeometry(getGeometry());";

// Processor time of this process, in seconds: on a machine shared with
// other jobs, wall-clock time mostly measures the neighbours.
double cpu_seconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Shortest processor time of `iterations` calls of `body`, over `rounds`.
template <typename F>
double best_seconds(int rounds, int iterations, F&& body) {
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const double start = cpu_seconds();
    for (int i = 0; i < iterations; ++i) body();
    best = std::min(best, cpu_seconds() - start);
  }
  return best;
}

// The two sides of a ratio are measured in alternating rounds and each keeps
// its best, so a disturbed moment hurts both alike.
struct side {
  int iterations;
  std::function<void()> prepare;  // untimed, before each round
  std::function<void()> body;
  double best = 1e30;
};

// Every round starts with one untimed call: the figures are the steady state
// of a script that runs every frame, not the first frame after a change.
double time_round(side& s) {
  s.prepare();
  s.body();
  return best_seconds(1, s.iterations, s.body) / s.iterations;
}

double best_ratio(int rounds, side& numerator, side& denominator) {
  const int taken = bench::full_or_smoke(rounds, 1);
  for (int round = 0; round < taken; ++round) {
    numerator.best = std::min(numerator.best, time_round(numerator));
    denominator.best = std::min(denominator.best, time_round(denominator));
  }
  return numerator.best / denominator.best;
}

bool run_or_report(const bool& ready, const char* source) {
  if (script_engine_run(ready, source)) return true;
  std::printf("bench_script: a benchmark script failed to run\n");
  std::exit(1);
}

void seed_geometry(int vertices) {
  script_vertices.resize(static_cast<std::size_t>(vertices) * 8);
  for (std::size_t i = 0; i < script_vertices.size(); ++i) script_vertices[i] = static_cast<float>(i) * 0.5f;
  script_elements.resize(static_cast<std::size_t>(vertices));
  for (std::size_t i = 0; i < script_elements.size(); ++i) script_elements[i] = static_cast<std::uint32_t>(i);
}

// Seeds either the script geometry (for the natives) or the script's own
// flat copy of it (for the pure JavaScript build) with `vertices` vertices;
// the other side is emptied so that neither pays for the other's live data.
std::function<void()> seed(const bool& ready, int vertices, bool for_natives) {
  const std::string script_seed = "benchSeed(" + std::to_string(for_natives ? 0 : vertices) + ");";
  return [&ready, vertices, script_seed, for_natives] {
    seed_geometry(for_natives ? vertices : 0);
    run_or_report(ready, script_seed.c_str());
  };
}

std::function<void()> run(const bool& ready, const char* source) {
  return [&ready, source] { run_or_report(ready, source); };
}

void print_ratio(const char* what, double ratio, const char* goal) {
  std::printf("bench_script: %-62s %8.2f  (goal %s)\n", what, ratio, goal);
  std::fflush(stdout);
}

}  // namespace

int main() {
  bool ready = false;
  if (!script_engine_init(ready)) return 1;

  std::printf("bench_script: before-render script of %zu bytes\n", std::string(before_render_script).size());
  side uncached{1000, [] { script_engine_set_cache(false); }, run(ready, before_render_script)};
  side cached{1000, [] { script_engine_set_cache(true); }, run(ready, before_render_script)};
  const double cache_ratio = best_ratio(5, uncached, cached);
  std::printf("bench_script: one run: %.1f us without the cache, %.1f us with it\n", uncached.best * 1e6,
              cached.best * 1e6);
  print_ratio("cache speed-up over 1000 runs (uncached / cached)", cache_ratio, ">= 5");

  run_or_report(ready, js_build_setup);
  side native_10k{10, seed(ready, 10000, true), run(ready, round_trip_script)};
  side js_10k{10, seed(ready, 10000, false), run(ready, js_build_script)};
  const double native_ratio = best_ratio(15, native_10k, js_10k);
  side native_100k{1, seed(ready, 100000, true), run(ready, round_trip_script)};
  side native_10k_again{10, seed(ready, 10000, true), run(ready, round_trip_script)};
  const double linear_ratio = best_ratio(15, native_100k, native_10k_again);
  // For reference: how the engine's own object building scales.
  side js_100k{1, seed(ready, 100000, false), run(ready, js_build_script)};
  side js_10k_again{10, seed(ready, 10000, false), run(ready, js_build_script)};
  const double js_linear_ratio = best_ratio(15, js_100k, js_10k_again);
  std::printf("bench_script: 10k round trip %.2f ms, pure JS %.2f ms; 100k round trip %.2f ms, pure JS %.2f ms\n",
              native_10k.best * 1e3, js_10k.best * 1e3, native_100k.best * 1e3, js_100k.best * 1e3);
  print_ratio("10k getGeometry+setGeometry / pure JS build and flatten", native_ratio, "<= 1.5");
  print_ratio("100k round trip / 10k round trip", linear_ratio, "<= 12");
  print_ratio("reference: 100k pure JS round trip / 10k pure JS round trip", js_linear_ratio, "none");

  script_engine_cleanup(ready);
  return 0;
}
