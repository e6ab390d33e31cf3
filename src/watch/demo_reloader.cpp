#include "watch/demo_reloader.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <utility>
#include <vector>

#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "resources/error_box.h"
#include "scripting/script_engine.h"
#include "watch/description_report.h"
#include "watch/problem_log.h"
#include "watch/script_failure_place.h"
#include "watch/time_text.h"
#include "watch/watch_texts.h"

namespace {

using steady = std::chrono::steady_clock;

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

void add_once(std::vector<std::string>& list, const std::string& value) {
  for (const std::string& present : list) {
    if (present == value) return;
  }
  list.push_back(value);
}


long long milliseconds_since(steady::time_point began) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - began).count();
}

std::string shown_name(const flow_item& item) {
  return item.name.empty() ? std::string("unnamed") : item.name;
}

}  // namespace

demo_reloader::demo_reloader(problem_log& log) : problems(log) {}

demo_reloader::outcome demo_reloader::apply(demo_engine& engine, const file_set& changed,
                                            float demo_time, bool music_playing) {
  const steady::time_point began = steady::now();
  problems.new_round();
  if (shares_a_file(description_files(engine), changed)) {
    return reload_description(engine, demo_time, music_playing);
  }
  const std::size_t mark = problems.count();
  std::vector<std::string> files;
  std::vector<std::string> names;
  bool failed = false;

  const std::string music_file = engine.music_file();
  if (!music_file.empty() && changed.count(music_file) != 0) {
    add_once(files, music_file);
    add_once(names, watch_texts::music_name);
    failed = !reload_music(engine, engine.current_music(), demo_time, music_playing) || failed;
  }
  // A track's new keys show from the next frame, at the same demo time.
  sync_tracks& tracks = engine.sync_tracks_in_use();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (changed.count(tracks.file_name(i)) == 0) continue;
    add_once(files, tracks.file_name(i));
    add_once(names, watch_texts::sync_track + tracks.at(i).name());
    const bool read = tracks.reload(i, engine.files(),
                                    [this](const std::string& line) { problems.report(line); });
    failed = !read || failed;
  }
  engine.forget_texture_files(changed);
  const flow_item* drawn = engine.drawn_item();
  for (flow_item* item : engine.items_in_play()) {
    const file_set used = item_files(*item, engine);
    bool affected = false;
    for (const std::string& name : changed) {
      if (used.count(name) == 0) continue;
      add_once(files, name);
      affected = true;
    }
    if (!affected) continue;
    add_once(names, shown_name(*item));
    if (!item->is_loaded()) {
      item->load_failed = false;  // the frame loop tries it again
    } else if (item == drawn) {
      if (!rebuild_drawn_item(engine, *item)) failed = true;
    } else {
      // An item that is not drawn now is loaded when it is: building it
      // here would disturb the GL state of the item that is drawn.
      engine.reset_item(*item);
    }
  }
  if (files.empty()) return outcome::nothing;
  if (failed) {
    report_failure(joined(files), mark);
    return outcome::failed;
  }
  std::cout << watch_texts::reloaded << joined(files) << " (" << joined(names) << ")"
            << watch_texts::in << milliseconds_since(began) << watch_texts::milliseconds
            << std::endl;
  return outcome::reloaded;
}

demo_reloader::outcome demo_reloader::reload_description(demo_engine& engine, float demo_time,
                                                         bool music_playing) {
  const std::size_t mark = problems.count();
  if (!report_description_problems(problems) || !engine.reload_description()) {
    report_failure(core_texts::description_name, mark);
    return outcome::failed;
  }
  // The music continues unless the description now names another file.
  const audio_asset* chosen = engine.default_music_asset();
  const std::size_t music_mark = problems.count();
  const bool music_kept = chosen == nullptr || chosen->path == engine.music_file() ||
                          reload_music(engine, *chosen, demo_time, music_playing);
  const std::size_t seek_mark = problems.count();
  const bool drawn = engine.seek(demo_time);
  std::cout << watch_texts::reloaded << core_texts::description_name << ": " << engine.flow_items().size()
            << watch_texts::items << time_text(demo_time) << " (" << drawn_item_name(engine)
            << ")" << std::endl;
  if (!music_kept) report_failure(engine.music_file(), music_mark);
  if (!drawn) {
    // The new time line stands; its drawn item waits for a change of its files.
    std::string problem = problems.first_since(seek_mark);
    if (problem.empty()) problem = drawn_item_name(engine) + watch_texts::not_reloaded;
    std::cout << watch_texts::prefix << problem << watch_texts::drawn_item_waits << std::endl;
    return outcome::failed;
  }
  return music_kept ? outcome::reloaded : outcome::failed;
}

// The new music is tried before the old one stops: music that is missing,
// does not decode or that the device refuses leaves the old one playing.
// Only then is the old device closed (some audio drivers open one device at
// a time) and the new one opened; should that fail after all, the old music
// comes back where it was.
bool demo_reloader::reload_music(demo_engine& engine, const audio_asset& chosen, float demo_time,
                                 bool music_playing) {
  audio_asset next = chosen;
  double seconds = 0.0;
  std::string refusal;
  if (!next.probe(engine.files(), seconds, refusal)) {
    problems.report(next.path + ": " + core_texts::music_load_failed +
                    (refusal.empty() ? std::string() : " (" + refusal + ")"));
    return false;
  }
  const bool loaded = engine.replace_music(next);
  if (!loaded) problems.report(next.path + ": " + core_texts::music_load_failed);
  engine.seek_music(demo_time);
  if (music_playing) engine.play_music();
  return loaded;
}

// A failed trigger script shows only a general text in the error box; the
// author learns where it failed. Other messages are passed on as they are.
bool demo_reloader::rebuild_drawn_item(demo_engine& engine, flow_item& item) {
  const std::uint64_t failures_before = script_engine_last_failure().count;
  std::vector<std::string> boxed;
  error_box_handler previous =
      swap_error_box_handler([&boxed](const std::string& message) { boxed.push_back(message); });
  const bool rebuilt = engine.rebuild_item(item);
  swap_error_box_handler(std::move(previous));
  const script_failure& failure = script_engine_last_failure();
  if (failure.count != failures_before) {
    const std::string place = script_failure_place(engine.prototype_of(item), failure, engine.files());
    if (!place.empty()) {
      problems.report(place);
      return rebuilt;
    }
  }
  for (const std::string& message : boxed) problems.report(message);
  return rebuilt;
}

void demo_reloader::report_failure(const std::string& files, std::size_t problem_mark) {
  std::string problem = problems.first_since(problem_mark);
  if (problem.empty()) problem = files + watch_texts::not_reloaded;
  std::cout << watch_texts::prefix << problem << watch_texts::keeping << std::endl;
}

bool seek_demo(demo_engine& engine, float demo_time) {
  const bool drawn = engine.seek(demo_time);
  engine.seek_music(demo_time);
  return drawn;
}

std::string drawn_item_name(const demo_engine& engine) {
  const flow_item* drawn = engine.drawn_item();
  return drawn != nullptr ? shown_name(*drawn) : watch_texts::nothing_drawn;
}
