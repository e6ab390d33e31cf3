#pragma once
// What a change of files reloads in a running demo, without losing the
// demo time: the description rebuilds the time line at the current time,
// the music reloads and goes on from there, and a flow item whose shaders,
// scripts or textures changed is built again. A reload that fails keeps
// what played before.

#include <string>

#include "watch/demo_files.h"

class audio_asset;
class demo_engine;
class flow_item;
class problem_log;

class demo_reloader {
public:
  explicit demo_reloader(problem_log& problems);

  enum class outcome { nothing, reloaded, failed };
  // `music_playing`: whether the music should play after a reload.
  outcome apply(demo_engine& engine, const file_set& changed, float demo_time,
                bool music_playing);

private:
  outcome reload_description(demo_engine& engine, float demo_time, bool music_playing);
  bool reload_music(demo_engine& engine, const audio_asset& chosen, float demo_time,
                    bool music_playing);
  bool rebuild_drawn_item(demo_engine& engine, flow_item& item);
  void report_failure(const std::string& files, std::size_t problem_mark);

  problem_log& problems;
};

// The time line and the music moved to `demo_time` by the one seek rule:
// items that ended before it are done, the item drawn at it is loaded and
// started, the others wait; the music goes on from there.
bool seek_demo(demo_engine& engine, float demo_time);
// The name shown for the item drawn now.
std::string drawn_item_name(const demo_engine& engine);
