#include "watch/watch_transport.h"

#include <iostream>
#include <string>
#include <utility>

#include "core/demo_engine.h"
#include "watch/demo_reloader.h"
#include "watch/time_text.h"
#include "watch/watch_texts.h"

watch_transport::watch_transport(std::function<std::int64_t()> now_ns) : clock(std::move(now_ns)) {}

bool watch_transport::music_is_master(const demo_engine* engine) {
  return engine != nullptr && engine->music_drives_clock();
}

double watch_transport::time(const demo_engine* engine) const {
  if (clock.paused() || !music_is_master(engine)) return clock.seconds();
  return engine->music_clock();
}

double watch_transport::frame_time(demo_engine* engine) {
  double now = time(engine);
  if (loop_set && now >= loop_to) {
    seek(engine, loop_from);
    now = time(engine);
  }
  // The clock follows the music, so that it goes on from the same time
  // whenever the music stops being the master.
  if (!clock.paused() && music_is_master(engine)) clock.set(now);
  return now;
}

void watch_transport::place(demo_engine& engine, double seconds) {
  seek_demo(engine, static_cast<float>(seconds));
  clock.set(seconds);
  if (!clock.paused()) engine.play_music();
}

void watch_transport::seek(demo_engine* engine, double seconds) {
  const double target = seconds > 0.0 ? seconds : 0.0;
  clock.set(target);
  if (engine != nullptr) seek_demo(*engine, static_cast<float>(target));
  std::cout << watch_texts::seek_to << time_text(target) << " ("
            << (engine != nullptr ? drawn_item_name(*engine) : watch_texts::nothing_drawn) << ")"
            << std::endl;
}

void watch_transport::toggle_pause(demo_engine* engine) {
  if (!clock.paused()) {
    const double now = time(engine);
    clock.set(now);
    clock.pause();
    if (engine != nullptr) engine->pause_music();
    std::cout << watch_texts::paused_at << time_text(now) << std::endl;
    return;
  }
  const double now = clock.seconds();
  clock.resume();
  clock.set(now);
  if (engine != nullptr) {
    // What the device was handed before the pause is not heard again: the
    // music goes on from exactly the paused time.
    engine->seek_music(now);
    engine->play_music();
  }
  std::cout << watch_texts::playing_from << time_text(now) << std::endl;
}

void watch_transport::mark_loop_start(const demo_engine* engine) {
  loop_from = time(engine);
  has_start = true;
  update_loop();
}

void watch_transport::mark_loop_end(const demo_engine* engine) {
  loop_to = time(engine);
  has_end = true;
  update_loop();
}

void watch_transport::clear_loop() {
  loop_set = has_start = has_end = false;
  std::cout << watch_texts::loop_cleared << std::endl;
}

// The loop plays once both ends are marked, the end after the start.
void watch_transport::update_loop() {
  loop_set = has_start && has_end && loop_to > loop_from;
  if (!loop_set) return;
  std::cout << watch_texts::loop << time_text(loop_from) << watch_texts::loop_separator
            << time_text(loop_to) << std::endl;
}
