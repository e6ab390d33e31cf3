/*
 * Each edit builds the full key lists of the tracks it touches, before and after, and hands them
 * to commit, which drops the unchanged ones, writes the rest and records them as one step. undo
 * and redo move steps between done and undone and write the stored lists back instead of working
 * the edit out again. Keys are written only through put, which also compares them with saved, so
 * the unsaved marks follow every edit. Until attach has given it tracks, the edits return false.
 */
#include "sync/track_edit_model.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

bool same_key(const sync_key& a, const sync_key& b) {
  // Bit for bit: a value edited to -0 differs from 0 in the file.
  return a.row == b.row && a.interpolation == b.interpolation && std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

bool same_keys(const std::vector<sync_key>& a, const std::vector<sync_key>& b) {
  // The sizes are compared first because std::equal reads as many keys from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_key);
}


// The keys of `keys` outside rows `first` to `last`, inclusive.
std::vector<sync_key> without_rows(const std::vector<sync_key>& keys, std::uint32_t first, std::uint32_t last) {
  std::vector<sync_key> kept;
  for (const sync_key& key : keys) {
    if (key.row < first || key.row > last) kept.push_back(key);
  }
  return kept;
}

void sort_by_row(std::vector<sync_key>& keys) {
  std::sort(keys.begin(), keys.end(), [](const sync_key& a, const sync_key& b) { return a.row < b.row; });
}

}  // namespace

void track_edit_model::attach(sync_tracks* tracks) {
  // Steps name tracks by index and hold their keys, so in another set they would write foreign
  // keys.
  if (tracks != edited) {
    done.clear();
    undone.clear();
  }
  edited = tracks;
  saved.clear();
  differs.clear();
  if (edited == nullptr) return;
  for (std::size_t i = 0; i < edited->size(); ++i) saved.push_back(edited->at(i).keys());
  differs.assign(edited->size(), false);
}

bool track_edit_model::valid_track(std::size_t track) const {
  return edited != nullptr && track < edited->size();
}

std::vector<sync_key> track_edit_model::keys_of(std::size_t track) const { return edited->at(track).keys(); }

bool track_edit_model::set_value(std::size_t track, std::uint32_t row, float value) {
  if (!valid_track(track)) return false;
  std::vector<sync_key> keys = keys_of(track);
  sync_key key{row, value, 0};
  // The first key at or after the row, which is also where a new key goes to keep the list sorted.
  // With keys on rows 0 and 16, row 8 finds 16: the new key takes the interpolation of row 0 and
  // lands between them.
  auto at = std::lower_bound(keys.begin(), keys.end(), row,
                             [](const sync_key& k, std::uint32_t r) { return k.row < r; });
  if (at != keys.end() && at->row == row) {
    key.interpolation = at->interpolation;
    *at = key;
  } else {
    if (at != keys.begin()) key.interpolation = std::prev(at)->interpolation;
    keys.insert(at, key);
  }
  // The track itself is unchanged until commit, so keys_of still gives the keys from before the
  // edit.
  return commit({{track, keys_of(track), keys}});
}

bool track_edit_model::delete_key(std::size_t track, std::uint32_t row) {
  if (!valid_track(track)) return false;
  return commit({{track, keys_of(track), without_rows(keys_of(track), row, row)}});
}

bool track_edit_model::cycle_interpolation(std::size_t track, std::uint32_t row) {
  if (!valid_track(track)) return false;
  std::vector<sync_key> keys = keys_of(track);
  // The first key past the row; the one before it shapes the row. With keys on rows 0 and 16, row
  // 8 leads to key 0 and row 16 to key 16. When nothing comes before it, no key shapes the row.
  auto after = std::upper_bound(keys.begin(), keys.end(), row,
                                [](std::uint32_t r, const sync_key& k) { return r < k.row; });
  if (after == keys.begin()) return false;
  sync_key& shaping = *std::prev(after);
  // Wraps after the last type: ramp is 3, and (3 + 1) % 4 is 0, step.
  shaping.interpolation = static_cast<std::uint8_t>((shaping.interpolation + 1) % sync_interpolation_count);
  return commit({{track, keys_of(track), keys}});
}

bool track_edit_model::delete_block(const track_block& block) {
  if (edited == nullptr) return false;
  std::vector<track_change> changes;
  for (std::size_t t = block.first_track; t <= block.last_track && t < edited->size(); ++t) {
    changes.push_back({t, keys_of(t), without_rows(keys_of(t), block.first_row, block.last_row)});
  }
  // One commit for all tracks, so a single undo brings the whole block back.
  return commit(std::move(changes));
}

bool track_edit_model::bias(const track_block& block, float amount) {
  if (edited == nullptr) return false;
  std::vector<track_change> changes;
  for (std::size_t t = block.first_track; t <= block.last_track && t < edited->size(); ++t) {
    std::vector<sync_key> keys = keys_of(t);
    for (sync_key& key : keys) {
      if (block.holds(t, key.row)) key.value += amount;
    }
    changes.push_back({t, keys_of(t), std::move(keys)});
  }
  return commit(std::move(changes));
}

bool track_edit_model::copy(const track_block& block) {
  if (edited == nullptr || block.first_track >= edited->size()) return false;
  copied_keys taken;
  taken.rows = block.row_count();
  for (std::size_t t = block.first_track; t <= block.last_track && t < edited->size(); ++t) {
    std::vector<sync_key> relative;
    for (const sync_key& key : edited->at(t).keys()) {
      if (block.holds(t, key.row)) relative.push_back({key.row - block.first_row, key.value, key.interpolation});
    }
    taken.tracks.push_back(std::move(relative));
  }
  // A block without keys is still held with its height, and pasting it clears that many rows.
  copied = std::move(taken);
  return true;
}

// The copy must come first, while the keys are still there. A block without keys is copied, yet
// false comes back because nothing was deleted.
bool track_edit_model::cut(const track_block& block) { return copy(block) && delete_block(block); }

bool track_edit_model::paste(std::size_t track, std::uint32_t row) {
  if (edited == nullptr || copied.rows == 0) return false;
  // The last row covered, held at UINT32_MAX when the sum wraps. Four rows pasted at UINT32_MAX -
  // 1 would end on row 1 after wrapping; instead last - row is 1, and the copied keys on relative
  // rows 2 and 3 are skipped below.
  const std::uint32_t last = row + (copied.rows - 1) < row ? UINT32_MAX : row + (copied.rows - 1);
  std::vector<track_change> changes;
  for (std::size_t i = 0; i < copied.tracks.size() && track + i < edited->size(); ++i) {
    const std::size_t t = track + i;
    std::vector<sync_key> keys = without_rows(keys_of(t), row, last);
    for (const sync_key& key : copied.tracks[i]) {
      if (key.row > last - row) continue;
      keys.push_back({row + key.row, key.value, key.interpolation});
    }
    // The pasted keys were appended behind the kept ones, but replace_keys needs increasing rows.
    // No row occurs twice, since the area was emptied first.
    sort_by_row(keys);
    changes.push_back({t, keys_of(t), std::move(keys)});
  }
  return commit(std::move(changes));
}

bool track_edit_model::commit(std::vector<track_change> changes) {
  // Edits may pass tracks they did not change; without this, an undo step could do nothing
  // visible.
  changes.erase(std::remove_if(changes.begin(), changes.end(),
                               [](const track_change& c) { return same_keys(c.before, c.after); }),
                changes.end());
  if (changes.empty()) return false;
  for (const track_change& change : changes) put(change.track, change.after);
  done.push_back(std::move(changes));
  if (done.size() > history_limit) done.pop_front();
  // The undone steps start from keys that this edit has just replaced, so redoing them would
  // overwrite it.
  undone.clear();
  return true;
}

bool track_edit_model::undo() {
  if (done.empty() || edited == nullptr) return false;
  edit step = std::move(done.back());
  done.pop_back();
  for (auto change = step.rbegin(); change != step.rend(); ++change) put(change->track, change->before);
  undone.push_back(std::move(step));
  return true;
}

bool track_edit_model::redo() {
  if (undone.empty() || edited == nullptr) return false;
  edit step = std::move(undone.back());
  undone.pop_back();
  for (const track_change& change : step) put(change.track, change.after);
  // No limit is checked here: steps only move between the two lists, so done cannot outgrow what
  // commit allowed.
  done.push_back(std::move(step));
  return true;
}

void track_edit_model::put(std::size_t track, const std::vector<sync_key>& keys) {
  if (!valid_track(track)) return;
  edited->at(track).replace_keys(keys);
  refresh_unsaved(track);
}

void track_edit_model::refresh_unsaved(std::size_t track) {
  if (track >= saved.size() || track >= differs.size()) return;
  differs[track] = !same_keys(saved[track], edited->at(track).keys());
}

bool track_edit_model::unsaved(std::size_t track) const { return track < differs.size() && differs[track]; }

bool track_edit_model::any_unsaved() const { return std::find(differs.begin(), differs.end(), true) != differs.end(); }

void track_edit_model::mark_saved(std::size_t track) {
  if (!valid_track(track) || track >= saved.size()) return;
  saved[track] = edited->at(track).keys();
  differs[track] = false;
}

void track_edit_model::forget_history() {
  done.clear();
  undone.clear();
}

void track_edit_model::files_read() {
  // With another number of tracks, the saved keys no longer match by index, so everything starts
  // over.
  if (edited == nullptr || saved.size() != edited->size()) {
    attach(edited);
    forget_history();
    return;
  }
  bool replaced = false;
  for (std::size_t t = 0; t < edited->size(); ++t) {
    // Reading a file does not go through put, so differs still tells which tracks had unsaved
    // edits before the read. Those are passed over; keep_edits sets their saved keys.
    if (differs[t] || same_keys(saved[t], edited->at(t).keys())) continue;
    saved[t] = edited->at(t).keys();
    replaced = true;
  }
  if (replaced) forget_history();
}

void track_edit_model::keep_edits(std::size_t track, const std::vector<sync_key>& keys) {
  if (!valid_track(track) || track >= saved.size()) return;
  // Must come before put: what the track holds now is what was read, and put both overwrites it
  // and compares against saved.
  saved[track] = edited->at(track).keys();
  put(track, keys);
}

void track_edit_model::keys_changed_elsewhere() {
  if (edited == nullptr) return;
  for (std::size_t t = 0; t < edited->size(); ++t) refresh_unsaved(t);
  forget_history();
}
