/*
 * Computes running time as now minus a movable zero point, which resuming shifts past the paused
 * span.
 */
#include "watch/watch_clock.h"

#include <utility>

watch_clock::watch_clock(std::function<std::int64_t()> now_ns) : now(std::move(now_ns)) {
  zero_ns = now();
}

double watch_clock::seconds() const {
  if (is_paused) return paused_seconds;
  return static_cast<double>(now() - zero_ns) * 1e-9;
}

void watch_clock::set(double demo_seconds) {
  paused_seconds = demo_seconds;
  zero_ns = now() - static_cast<std::int64_t>(demo_seconds * 1e9);
}

void watch_clock::pause() {
  if (is_paused) return;
  // Must precede the flag, or seconds() would just return the old paused_seconds.
  paused_seconds = seconds();
  is_paused = true;
}

void watch_clock::resume() {
  if (!is_paused) return;
  is_paused = false;
  set(paused_seconds);
}
