#pragma once
// The web player's demo time. The browser decides when audio may start and
// may throttle a page it hides, so the demo follows the music while it plays
// on the page's audio device, as watch does; without music the monotonic
// clock, as the native player. The page may pause and seek it.

#include <cstdint>

class demo_engine;

class web_clock {
public:
  // The demo time now; 0 until start().
  double time(const demo_engine& engine) const;
  // The demo's zero point: now, with the music just started.
  void start();
  void pause(demo_engine& engine);
  void resume(demo_engine& engine);
  // Moves the time line and the music together to `seconds` (not before 0).
  void seek(demo_engine& engine, double seconds);
  bool paused() const { return is_paused; }

private:
  double monotonic_time() const;
  // The monotonic clock reads `seconds` now.
  void set_monotonic(double seconds);

  std::int64_t zero_point = 0;
  bool started = false;
  bool is_paused = false;
  double paused_at = 0.0;
};
