#pragma once
// Pause, seek and loop of watch mode, in step with the music. The demo time
// follows the position of the music handed to the audio device when there
// is music on a real device; otherwise a monotonic clock. Every move of the
// time (a seek, a loop's wrap, a resume) moves the time line and the music
// together, by the one seek rule.

#include <cstdint>
#include <functional>

#include "watch/watch_clock.h"

class demo_engine;

// The latest demo time a command puts watch at: --at, and the sync editor's
// cursor.
inline constexpr double watch_latest_start = 1.0e6;

class watch_transport {
public:
  explicit watch_transport(std::function<std::int64_t()> now_ns);

  // The demo time of this frame. A loop whose end has passed wraps here,
  // which seeks `engine` (null: no demo loaded, only the clock moves).
  double frame_time(demo_engine* engine);
  // The demo time without wrapping anything.
  double time(const demo_engine* engine) const;

  // Moves the demo to `seconds` (not before 0) and writes the seek line.
  void seek(demo_engine* engine, double seconds);
  // Puts a freshly loaded demo at `seconds` without a status line: the time
  // line by the seek rule, the music from there, playing unless paused.
  void place(demo_engine& engine, double seconds);
  void toggle_pause(demo_engine* engine);
  // Only the clock: for a session whose demo did not load.
  void seek_quietly(double seconds) { clock.set(seconds); }

  void mark_loop_start(const demo_engine* engine);
  void mark_loop_end(const demo_engine* engine);
  void clear_loop();

  bool paused() const { return clock.paused(); }
  bool looping() const { return loop_set; }
  double loop_start() const { return loop_from; }
  double loop_end() const { return loop_to; }
  // Whether the music drives the demo time now.
  static bool music_is_master(const demo_engine* engine);

private:
  void update_loop();

  watch_clock clock;
  bool loop_set = false;
  bool has_start = false;
  bool has_end = false;
  double loop_from = 0.0;
  double loop_to = 0.0;
};
