/*
 * Draws one demo time over and over without presenting it, and clocks the CPU side of each draw
 * for the caller to average.
 */
#include "frame_step_timing.h"

#include <chrono>
#include <numeric>

#include <GL/glew.h>

#include "core/demo_engine.h"

std::vector<double> frame_step_costs(demo_engine& engine, float demo_time, int count) {
  engine.seek(demo_time);
  demo_engine::frame_driver driver;
  driver.load_before_draw = true;
  driver.present = false;
  // The first frame of an item starts it: that is a load's cost, not a
  // frame's.
  engine.frame(demo_time, driver);
  // Drains the starting frame's GL work, so the first sample does not wait on it.
  glFinish();
  std::vector<double> costs;
  for (int i = 0; i < count; ++i) {
    const auto from = std::chrono::steady_clock::now();
    engine.frame(demo_time, driver);
    const auto to = std::chrono::steady_clock::now();
    glFinish();
    costs.push_back(std::chrono::duration<double, std::milli>(to - from).count());
  }
  return costs;
}

double mean_of(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  // The 0.0 makes the running sum a double; with a plain 0, costs of 0.4 and 0.4 would add up to
  // 0.
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}
