#pragma once
// The track panel's state and keys: a tracker over the demo's sync tracks
// in the sync editors' layout and with their keys (GNU Rocket's and its
// successors'). The cursor row is the playhead's row: moving the cursor
// seeks the demo to that row, and playing moves the cursor. Edits go
// through the edit model into the tracks the frame reads.
//
// Portable: it takes GLFW's key codes, which every platform's build has.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sync/track_block.h"
#include "sync/track_edit_model.h"

class sync_tracks;

// A track's unsaved keys, kept by name across a full reload.
struct kept_edits {
  std::string track_name;
  std::vector<sync_key> keys;
};

// What the panel asks of the session after a key or a click.
struct track_panel_request {
  bool seek = false;
  double seek_to = 0.0;
  bool save = false;
  // An edit was refused: the sync editor holds the keys.
  bool refused = false;
};

class track_panel {
public:
  void toggle();
  bool shown() const { return visible; }

  // Each frame: the tracks the frame reads (null without a demo) and the
  // time line's length. Tracks read afresh from their files are taken as
  // the saved ones, and the history restarts.
  void attach(sync_tracks* tracks, double total_seconds);
  // While the sync editor is connected it holds the keys: edits are refused.
  void set_read_only(bool read_only);
  // The cursor row at the playhead.
  void follow(double demo_time);

  // A key pressed while the panel is shown; true when the panel took it
  // (false leaves it to watch).
  bool key(int key, int mods, track_panel_request& request);
  // ESC: true when it cancelled a number being typed or a selection.
  bool cancel();
  // A click on a cell, or the wheel.
  void click(std::size_t track, std::uint32_t row, track_panel_request& request);
  void scroll(int rows, track_panel_request& request);
  // A key of the curve lane dragged to a new value: one edit.
  void drag_key(std::size_t track, std::uint32_t row, float value, track_panel_request& request);
  // The music's loudest sample per row, shown beside the rows.
  void set_waveform(std::vector<float> peaks);
  const std::vector<float>& waveform() const { return row_peaks; }

  // What the layout shows.
  const sync_tracks* tracks() const { return edited; }
  std::size_t cursor_track() const { return track; }
  std::uint32_t cursor_row() const { return row; }
  bool selecting() const { return has_anchor; }
  track_block selection() const;
  const std::string& typed() const { return typing; }
  const std::string& message() const { return status; }
  std::uint32_t last_row() const { return final_row; }
  std::uint32_t rows_per_beat() const;
  bool read_only() const { return locked; }
  const track_edit_model& edits() const { return model; }
  track_edit_model& edits() { return model; }
  // Changes with everything the panel shows: the layout is drawn again
  // only when it moved.
  std::uint64_t revision() const { return changes; }
  void say(const std::string& text);

  // The unsaved edits, to be put back on tracks of the same names once the
  // demo was loaded again (after attach()).
  std::vector<kept_edits> unsaved_edits() const;
  void put_back(const std::vector<kept_edits>& edits);
  // The indices of the tracks with unsaved edits.
  std::vector<std::size_t> unsaved_tracks() const;

private:
  bool move_key(int key, int mods, track_panel_request& request);
  bool edit_key(int key, int mods, track_panel_request& request);
  bool type_key(int key, track_panel_request& request);
  void mark_selection(bool extend);
  void go_to_row(std::int64_t target, bool extend, track_panel_request& request);
  void go_to_track(std::int64_t target, bool extend);
  void enter();
  bool edited_now(bool changed, const char* otherwise = nullptr);
  bool refuse(track_panel_request& request);
  std::uint32_t bar_rows() const;
  void changed() { ++changes; }

  bool visible = false;
  sync_tracks* edited = nullptr;
  std::uint64_t read_revision = 0;
  track_edit_model model;
  std::size_t track = 0;
  std::uint32_t row = 0;
  std::uint32_t final_row = 0;
  bool has_anchor = false;
  std::size_t anchor_track = 0;
  std::uint32_t anchor_row = 0;
  std::vector<float> row_peaks;
  std::string typing;
  std::string status;
  bool locked = false;
  std::uint64_t changes = 1;
};
