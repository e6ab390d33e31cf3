#pragma once
// The engine's own cost of a frame, as the web benchmark compares it: the
// native and the browser's renderers differ, so only the CPU time of the
// frame step counts; the renderer finishes its work outside the timing.
// One implementation, compiled into the native benchmark and the page's
// bench mode alike.

#include <vector>

class demo_engine;

// Seeks `engine` (loaded, its window current) to `demo_time` and times
// `count` frame steps at that time, in milliseconds each.
std::vector<double> frame_step_costs(demo_engine& engine, float demo_time, int count);
// The mean of `values` (0 when empty). A mean, not a median: a page's clock
// ticks in tenths of a millisecond, finer than a light frame step, and the
// mean of many steps is still their cost.
double mean_of(const std::vector<double>& values);
