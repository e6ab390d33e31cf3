#include "watch/demo_reloader.h"

#include <chrono>
#include <iostream>
#include <vector>

#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "watch/problem_log.h"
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

  if (!engine.music.path.empty() && changed.count(engine.music.path) != 0) {
    add_once(files, engine.music.path);
    add_once(names, watch_texts::music_name);
    failed = !reload_music(engine, demo_time, music_playing) || failed;
  }
  // A track's new keys show from the next frame, at the same demo time.
  for (std::size_t i = 0; i < engine.tracks.size(); ++i) {
    if (changed.count(engine.tracks.file_name(i)) == 0) continue;
    add_once(files, engine.tracks.file_name(i));
    add_once(names, watch_texts::sync_track + engine.tracks.at(i).name());
    const bool read = engine.tracks.reload(i, engine.filesystem,
                                           [this](const std::string& line) { problems.report(line); });
    failed = !read || failed;
  }
  // Images are decoded again by the next load of an item that uses them.
  for (texture_asset& texture : engine.textures) {
    if (changed.count(texture.path) != 0) texture.unload();
  }
  const flow_item* drawn = engine.active_items.empty() ? nullptr : &engine.active_items.front();
  for (std::vector<flow_item>* list : {&engine.active_items, &engine.pending_items}) {
    for (flow_item& item : *list) {
      const file_set used = item_files(item, engine);
      bool affected = false;
      for (const std::string& name : changed) {
        if (used.count(name) == 0) continue;
        add_once(files, name);
        affected = true;
      }
      if (!affected) continue;
      add_once(names, shown_name(item));
      if (!item.is_loaded()) {
        item.load_failed = false;  // the frame loop tries it again
      } else if (&item == drawn) {
        if (!engine.rebuild_item(item)) failed = true;
      } else {
        // An item that is not drawn now is loaded when it is: building it
        // here would disturb the GL state of the item that is drawn.
        item.stop();
        item = engine.flow[item.flow_position];
      }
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
  if (!engine.reload_description()) {
    report_failure(core_texts::description_name, mark);
    return outcome::failed;
  }
  // The music continues unless the description now names another file.
  const std::string old_path = engine.music.path;
  std::string new_path = old_path;
  for (const audio_asset& asset : engine.music_assets) {
    if (asset.ref == engine.default_music) new_path = asset.path;
  }
  if (new_path != old_path && engine.choose_default_music()) {
    reload_music(engine, demo_time, music_playing);
  }
  engine.seek(demo_time);
  std::cout << watch_texts::reloaded << core_texts::description_name << ": " << engine.flow.size()
            << watch_texts::items << time_text(demo_time) << " (" << drawn_item_name(engine)
            << ")" << std::endl;
  return outcome::reloaded;
}

bool demo_reloader::reload_music(demo_engine& engine, float demo_time, bool music_playing) {
  if (!engine.music.load(engine.filesystem)) {
    problems.report(engine.music.path + ": " + core_texts::music_load_failed);
    return false;
  }
  engine.music.seek(demo_time);
  if (music_playing) engine.music.start();
  return true;
}

void demo_reloader::report_failure(const std::string& files, std::size_t problem_mark) {
  std::string problem = problems.first_since(problem_mark);
  if (problem.empty()) problem = files + watch_texts::not_reloaded;
  std::cout << watch_texts::prefix << problem << watch_texts::keeping << std::endl;
}

bool seek_demo(demo_engine& engine, float demo_time) {
  const bool drawn = engine.seek(demo_time);
  engine.music.seek(demo_time);
  return drawn;
}

std::string drawn_item_name(const demo_engine& engine) {
  if (engine.active_items.empty()) return watch_texts::nothing_drawn;
  return shown_name(engine.active_items.front());
}
