// Reading the description again while a demo plays, and rebuilding one flow
// item from its prototype: the author tools change a running demo this way,
// and a failure leaves what plays untouched.

#include <utility>

#include "core/demo_engine.h"

bool demo_engine::reload_description() {
  if (description_reader == nullptr) return false;
  description_settings& settings = *this;
  description_content& content = *this;
  // The new text is read into fresh content over the settings in force;
  // the old content is moved aside whole, so its items keep pointing at
  // its texture assets.
  const description_settings settings_before = settings;
  description_content content_before = std::exchange(content, description_content{});
  // A sync block or a track file that would stop the demo at its start
  // fails the reload the same way, and the tracks in use stay.
  sync_tracks read;
  if (!read_description() || !read_sync_tracks(read)) {
    settings = settings_before;
    content = std::move(content_before);
    description_loaded = true;
    return false;
  }
  content_before.stop_loaded_items();
  use_sync_tracks(std::move(read));
  return true;
}

bool demo_engine::rebuild_item(flow_item& item) {
  if (item.flow_position >= flow.size()) return false;
  flow_item fresh = flow[item.flow_position];
  if (!fresh.load(filesystem, &script_ready)) {
    // What the failed load made is released; the old item's objects were
    // never touched.
    fresh.stop();
    return false;
  }
  // A copy whose start fails (its onStart script throws or does not parse)
  // is no better than one that does not load. The script runs before the
  // effect binds anything, so a failed start leaves the GL state of `item`
  // as it was.
  const bool due_to_start = item.started || item.start_failed;
  if (due_to_start && !fresh.start(window_width, window_height, &script_ready)) {
    fresh.stop();
    return false;
  }
  if (item.is_loaded()) item.stop();
  item = fresh;
  return true;
}
