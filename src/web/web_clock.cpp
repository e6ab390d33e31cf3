/*
 * Keeps one demo time from two sources, the engine's music clock and a monotonic zero point, and
 * holds it in `paused_at` during a pause.
 */
#include "web/web_clock.h"

#include "core/demo_clock.h"
#include "core/demo_engine.h"

double web_clock::monotonic_time() const {
  return static_cast<double>(demo_seconds_since(zero_point, demo_clock_now()));
}

void web_clock::set_monotonic(double seconds) {
  // Puts the zero point `seconds` back, in nanoseconds: 2.5 moves it 2,500,000,000 before now, so
  // the clock reads 2.5.
  zero_point = demo_clock_now() - static_cast<std::int64_t>(seconds * 1e9);
}

double web_clock::time(const demo_engine& engine) const {
  if (!started) return 0.0;
  if (is_paused) return paused_at;
  return engine.music_drives_clock() ? engine.music_clock() : monotonic_time();
}

void web_clock::start() {
  zero_point = demo_clock_now();
  started = true;
}

void web_clock::pause(demo_engine& engine) {
  if (is_paused || !started) return;
  // Taken before `is_paused` is set, since time() returns the old `paused_at` from then on.
  paused_at = time(engine);
  is_paused = true;
  engine.pause_music();
}

void web_clock::resume(demo_engine& engine) {
  if (!is_paused) return;
  is_paused = false;
  set_monotonic(paused_at);
  engine.play_music();
}

void web_clock::seek(demo_engine& engine, double seconds) {
  const double target = seconds > 0.0 ? seconds : 0.0;
  engine.seek(static_cast<float>(target));
  engine.seek_music(target);
  if (is_paused) paused_at = target;
  set_monotonic(target);
}
