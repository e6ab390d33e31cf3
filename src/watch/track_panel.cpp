/*
 * Turns keys, clicks and the playhead's time into cursor moves and edits of the sync tracks. key()
 * tries movement first, then typing, then editing; moves fill in a seek request for the caller,
 * and edits go through the edit model. attach() has to come before the rest has any tracks to work
 * on, and it notices tracks that were replaced or read again. The cursor, the anchor of the
 * selection, the typed text and the status line are shared by all these paths, and changes counts
 * up when one of them moves.
 */
#include "watch/track_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <GLFW/glfw3.h>

#include "sync/sync_tracks.h"
#include "watch/track_panel_texts.h"

namespace {

// A bar is four beats; without a beat (rows per second given), sixteen rows.
constexpr std::uint32_t beats_per_bar = 4;
constexpr std::uint32_t rows_without_beat = 4;
// The longest number typed into a cell.
constexpr std::size_t longest_typed = 24;

// Rows are whole from a time that is a row's time up to rounding.
std::uint32_t row_of(double time, double rows_per_second) {
  // The small addition absorbs rounding: a product of 2.9999999 becomes 3.0000009 and gives row 3,
  // not 2. Without it, a seek to a row could come back through follow() as the row before.
  const double row = std::floor(time * rows_per_second + 1e-6);
  // Written as a negation so that a NaN gives row 0 as well as negative times.
  if (!(row > 0.0)) return 0;
  // Converting a double too large for 32 bits is undefined, so it is capped first.
  return row >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(row);
}

// The character a key types into a number, or 0.
char typed_character(int key) {
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return static_cast<char>('0' + (key - GLFW_KEY_0));
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return static_cast<char>('0' + (key - GLFW_KEY_KP_0));
  if (key == GLFW_KEY_PERIOD || key == GLFW_KEY_KP_DECIMAL) return '.';
  if (key == GLFW_KEY_MINUS || key == GLFW_KEY_KP_SUBTRACT) return '-';
  return 0;
}

// The quick biases, as the sync editors put them on the keyboard's left.
bool bias_of(int key, float& amount) {
  switch (key) {
    case GLFW_KEY_Q: amount = 0.01f; return true;
    case GLFW_KEY_W: amount = 0.1f; return true;
    case GLFW_KEY_E: amount = 1.0f; return true;
    case GLFW_KEY_A: amount = -0.01f; return true;
    case GLFW_KEY_S: amount = -0.1f; return true;
    case GLFW_KEY_D: amount = -1.0f; return true;
    default: return false;
  }
}

// The whole text has to be one finite number: "1-2" stops at the second sign and is refused, as is
// a lone "-". On false, value is left as it was.
bool parse_value(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const float parsed = std::strtof(text.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

void track_panel::toggle() {
  visible = !visible;
  changed();
}

void track_panel::attach(sync_tracks* tracks, double total_seconds) {
  const double rate = tracks != nullptr ? tracks->rows_per_second() : 0.0;
  const std::uint32_t last = rate > 0.0 ? row_of(std::max(total_seconds, 0.0), rate) : 0;
  // Done before the early return below, since the length can change while the tracks stay the
  // same.
  if (last != final_row) {
    final_row = last;
    changed();
  }
  // The same tracks at the same revision: the usual frame ends here and keeps the undo history.
  if (tracks == edited && (tracks == nullptr || tracks->revision() == read_revision)) return;
  if (tracks != edited) {
    model.attach(tracks);
  } else {
    model.files_read();
  }
  edited = tracks;
  read_revision = tracks != nullptr ? tracks->revision() : 0;
  // Fewer tracks may have come back: with the cursor on track 4 and three tracks left, it moves to
  // track 2.
  if (edited != nullptr && track >= edited->size()) track = edited->empty() ? 0 : edited->size() - 1;
  changed();
}

void track_panel::set_read_only(bool read_only) {
  // A repeated call with the same state must not clear the typed text and the status.
  if (read_only == locked) return;
  // The editor's keys stay; those that are not in the files are unsaved.
  if (!read_only) model.keys_changed_elsewhere();
  locked = read_only;
  status = locked ? track_panel_texts::read_only : std::string();
  typing.clear();
  changed();
}

void track_panel::follow(double demo_time) {
  if (edited == nullptr || edited->rows_per_second() <= 0.0) return;
  const std::uint32_t at = row_of(demo_time, edited->rows_per_second());
  // Several frames fall on one row; only a new row counts as a change.
  if (at == row) return;
  row = at;
  changed();
}

void track_panel::say(const std::string& text) {
  if (text == status) return;
  status = text;
  changed();
}

std::uint32_t track_panel::rows_per_beat() const {
  if (edited == nullptr) return 0;
  const double beat = edited->rows_per_beat();
  // 0 stands for no usable beat, and callers put their own default in its place. The upper bound
  // keeps bar_rows() well inside 32 bits.
  return beat >= 1.0 && beat < 65536.0 ? static_cast<std::uint32_t>(std::lround(beat)) : 0;
}

std::uint32_t track_panel::bar_rows() const {
  const std::uint32_t beat = rows_per_beat();
  return (beat > 0 ? beat : rows_without_beat) * beats_per_bar;
}

track_block track_panel::selection() const {
  // Without an anchor the block is the cursor's single cell, so copy, cut and bias need no
  // separate case for it.
  if (!has_anchor) return track_block::spanning(track, row, track, row);
  return track_block::spanning(anchor_track, anchor_row, track, row);
}

bool track_panel::cancel() {
  if (typing.empty() && !has_anchor) return false;
  typing.clear();
  has_anchor = false;
  changed();
  return true;
}

bool track_panel::key(int key, int mods, track_panel_request& request) {
  if (!visible) return false;
  // Before the check for empty tracks and before any lock, so that rows can be moved through
  // without tracks to edit and while the panel is read-only.
  if (move_key(key, mods, request)) return true;
  if (edited == nullptr || edited->empty()) return false;
  if ((mods & GLFW_MOD_CONTROL) == 0 && type_key(key, request)) return true;
  return edit_key(key, mods, request);
}

bool track_panel::move_key(int key, int mods, track_panel_request& request) {
  if (edited == nullptr || edited->rows_per_second() <= 0.0) return false;
  const bool extend = (mods & GLFW_MOD_SHIFT) != 0;
  const bool control = (mods & GLFW_MOD_CONTROL) != 0;
  const std::int64_t here = row;
  switch (key) {
    case GLFW_KEY_UP:
    case GLFW_KEY_DOWN: {
      if (!control) {
        go_to_row(here + (key == GLFW_KEY_UP ? -1 : 1), extend, request);
        return true;
      }
      // Ctrl: the nearest key above or below on the cursor's track.
      if (edited->empty()) return true;
      const auto& keys = edited->at(track).keys();
      if (key == GLFW_KEY_UP) {
        // Relies on keys being in row order: searched from the back, the first key above the
        // cursor is the nearest. With keys on rows 0, 16 and 32 and the cursor on 20, Up goes to
        // 16 and Down to 32. With no such key the cursor stays, but the key press is still taken.
        auto before = std::find_if(keys.rbegin(), keys.rend(), [&](const sync_key& k) { return k.row < row; });
        if (before != keys.rend()) go_to_row(before->row, extend, request);
      } else {
        auto after = std::find_if(keys.begin(), keys.end(), [&](const sync_key& k) { return k.row > row; });
        if (after != keys.end()) go_to_row(after->row, extend, request);
      }
      return true;
    }
    case GLFW_KEY_PAGE_UP:
      // Signed 64-bit, so that it can pass below zero and be clamped in go_to_row(): row 5 less a
      // bar of 16 is -11, which becomes row 0.
      go_to_row(here - static_cast<std::int64_t>(bar_rows()), extend, request);
      return true;
    case GLFW_KEY_PAGE_DOWN:
      go_to_row(here + static_cast<std::int64_t>(bar_rows()), extend, request);
      return true;
    case GLFW_KEY_HOME:
      go_to_row(0, extend, request);
      return true;
    case GLFW_KEY_END:
      go_to_row(final_row, extend, request);
      return true;
    case GLFW_KEY_LEFT:
      go_to_track(static_cast<std::int64_t>(track) - 1, extend);
      return true;
    case GLFW_KEY_RIGHT:
      go_to_track(static_cast<std::int64_t>(track) + 1, extend);
      return true;
    case GLFW_KEY_TAB: {
      // Round the tracks, Shift+Tab backwards.
      if (edited->empty()) return true;
      const std::size_t count = edited->size();
      // Adding count - 1 steps back without an unsigned wrap: from track 0 of 3, (0 + 2) % 3 is 2.
      // Shift means direction here, so the selection is dropped rather than grown.
      go_to_track(static_cast<std::int64_t>(extend ? (track + count - 1) % count : (track + 1) % count), false);
      return true;
    }
    default:
      return false;
  }
}

// A move with Shift starts the selection where the cursor stood, or grows
// it; without, it drops it.
void track_panel::mark_selection(bool extend) {
  // The anchor is taken once, from the cursor's old place, so this has to run before row or track
  // is changed. Later moves with Shift keep it.
  if (extend && !has_anchor) {
    has_anchor = true;
    anchor_track = track;
    anchor_row = row;
  } else if (!extend) {
    has_anchor = false;
  }
}

void track_panel::go_to_row(std::int64_t target, bool extend, track_panel_request& request) {
  mark_selection(extend);
  const std::int64_t clamped = std::clamp<std::int64_t>(target, 0, UINT32_MAX);
  row = static_cast<std::uint32_t>(clamped);
  request.seek = true;
  // The callers have made sure that the rate is above zero. Row 48 at 8 rows per second seeks to
  // 6.0 seconds.
  request.seek_to = static_cast<double>(row) / edited->rows_per_second();
  changed();
}

void track_panel::go_to_track(std::int64_t target, bool extend) {
  if (edited->empty()) return;
  mark_selection(extend);
  track = static_cast<std::size_t>(std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(edited->size()) - 1));
  // A number half typed for one track is not carried to another; a move between rows keeps it.
  typing.clear();
  changed();
}

bool track_panel::refuse(track_panel_request& request) {
  request.refused = true;
  return edited_now(false, track_panel_texts::read_only);
}

bool track_panel::type_key(int key, track_panel_request& request) {
  const char typed = typed_character(key);
  // Backspace has no character of its own but belongs to typing, and it is taken even when there
  // is nothing left to remove.
  if (typed == 0 && key != GLFW_KEY_BACKSPACE) return false;
  if (locked) return refuse(request);
  if (key == GLFW_KEY_BACKSPACE) {
    if (!typing.empty()) typing.pop_back();
  } else if (typing.size() < longest_typed) {
    typing.push_back(typed);
  }
  status.clear();
  changed();
  return true;
}

bool track_panel::edit_key(int key, int mods, track_panel_request& request) {
  const bool control = (mods & GLFW_MOD_CONTROL) != 0;
  const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
  float amount = 0.0f;
  if (control && key == GLFW_KEY_S) return true;  // the session saves
  // Every key that would change the tracks or their history. Copy is not among them and so works
  // while the panel is read-only. bias_of() is asked again below, because this chain may stop
  // before reaching it.
  const bool editing = key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER || key == GLFW_KEY_DELETE ||
                       (!control && (key == GLFW_KEY_I || bias_of(key, amount))) ||
                       (control && (key == GLFW_KEY_X || key == GLFW_KEY_V || key == GLFW_KEY_Z || key == GLFW_KEY_Y));
  if (editing && locked) return refuse(request);
  if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) {
    enter();
    return true;
  }
  if (key == GLFW_KEY_DELETE) {
    return edited_now(has_anchor ? model.delete_block(selection()) : model.delete_key(track, row));
  }
  if (!control && key == GLFW_KEY_I) return edited_now(model.cycle_interpolation(track, row));
  if (!control && bias_of(key, amount)) return edited_now(model.bias(selection(), amount));
  if (!control) return false;
  switch (key) {
    case GLFW_KEY_C:
      model.copy(selection());
      say(track_panel_texts::copied);
      return true;
    case GLFW_KEY_X:
      return edited_now(model.cut(selection()));
    case GLFW_KEY_V:
      if (model.clipboard().rows == 0) return edited_now(false, track_panel_texts::nothing_copied);
      // The block's upper left corner, whichever way the selection was drawn; without a selection,
      // the cursor.
      return edited_now(model.paste(selection().first_track, selection().first_row));
    case GLFW_KEY_Z:
      if (shift) return edited_now(model.redo(), track_panel_texts::nothing_to_redo);
      return edited_now(model.undo(), track_panel_texts::nothing_to_undo);
    case GLFW_KEY_Y:
      return edited_now(model.redo(), track_panel_texts::nothing_to_redo);
    default:
      return false;
  }
}

// Enter sets the number typed; with nothing typed, the value the track has
// at the cursor, as the sync editors do.
void track_panel::enter() {
  float value = 0.0f;
  if (typing.empty()) {
    // Pressing Enter on an empty cell between two keys thus fixes the interpolated value as a key
    // of its own.
    value = edited->at(track).value_at(row);
  } else if (!parse_value(typing, value)) {
    say(track_panel_texts::not_a_number + typing);
    typing.clear();
    return;
  }
  typing.clear();
  edited_now(model.set_value(track, row, value));
}

// Returns true even when no edit was made, because the result says that the key was taken, not
// that something changed. Handlers can return it directly. The status shows otherwise when there
// was nothing to do, and is cleared after an edit.
bool track_panel::edited_now(bool edit_made, const char* otherwise) {
  status = edit_made || otherwise == nullptr ? std::string() : std::string(otherwise);
  if (locked && otherwise != nullptr) status = otherwise;
  changed();
  return true;
}

void track_panel::click(std::size_t clicked_track, std::uint32_t clicked_row, track_panel_request& request) {
  if (edited == nullptr || edited->empty() || edited->rows_per_second() <= 0.0) return;
  go_to_track(static_cast<std::int64_t>(clicked_track), false);
  go_to_row(clicked_row, false, request);
}

void track_panel::scroll(int rows, track_panel_request& request) {
  if (edited == nullptr || edited->rows_per_second() <= 0.0 || rows == 0) return;
  // Passing has_anchor lets the wheel grow a selection that exists but never start one.
  go_to_row(static_cast<std::int64_t>(row) + rows, has_anchor, request);
}

std::vector<std::size_t> track_panel::unsaved_tracks() const {
  std::vector<std::size_t> indices;
  if (edited == nullptr) return indices;
  for (std::size_t t = 0; t < edited->size(); ++t) {
    if (model.unsaved(t)) indices.push_back(t);
  }
  return indices;
}

std::vector<kept_edits> track_panel::unsaved_edits() const {
  std::vector<kept_edits> kept;
  // Names and copies of the keys, not indices, since a reload may change the order of the tracks.
  for (std::size_t t : unsaved_tracks()) kept.push_back({edited->at(t).name(), edited->at(t).keys()});
  return kept;
}

void track_panel::put_back(const std::vector<kept_edits>& edits) {
  // The steps recorded so far belong to the tracks before the reload.
  model.forget_history();
  if (edited == nullptr) return;
  for (const kept_edits& kept : edits) {
    const std::size_t index = edited->find(kept.track_name);
    // A track whose name is no longer there is skipped, and its edits with it.
    if (index < edited->size()) model.keep_edits(index, kept.keys);
  }
  changed();
}

void track_panel::drag_key(std::size_t dragged_track, std::uint32_t dragged_row, float value,
                           track_panel_request& request) {
  if (edited == nullptr || dragged_track >= edited->size() || !std::isfinite(value)) return;
  // The lock may have come on after the drag began, so it is checked when the value arrives.
  if (locked) {
    refuse(request);
    return;
  }
  edited_now(model.set_value(dragged_track, dragged_row, value));
}

void track_panel::set_waveform(std::vector<float> peaks) {
  row_peaks = std::move(peaks);
  changed();
}
