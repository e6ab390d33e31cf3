#pragma once
// The demo time of watch mode: seconds on a monotonic clock from a zero
// point that seeks move, stopped while paused.

#include <cstdint>
#include <functional>

class watch_clock {
public:
  explicit watch_clock(std::function<std::int64_t()> now_ns);
  double seconds() const;
  // From now on the demo time is `demo_seconds` (and stays there while
  // paused).
  void set(double demo_seconds);
  void pause();
  void resume();
  bool paused() const { return is_paused; }

private:
  std::function<std::int64_t()> now;
  std::int64_t zero_ns = 0;
  bool is_paused = false;
  double paused_seconds = 0.0;
};
