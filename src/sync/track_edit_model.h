#pragma once
// Edits of the sync tracks in the tracker's way: keys set, deleted, their
// interpolation cycled, blocks copied, cut, pasted and biased, every edit
// undone and redone. It works on the tracks the frame reads, so an edit is
// in the next frame's values and in getTrack at once.
//
// Each edit keeps the keys of the tracks it touched before and after; the
// history holds the last `history_limit` edits. Which tracks differ from
// their file is known after each edit, undo and redo.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "sync/sync_tracks.h"
#include "sync/track_block.h"

class track_edit_model {
public:
  static constexpr std::size_t history_limit = 256;

  // The tracks edited from now on, their keys taken as the saved ones; the
  // history and what was copied stay only when it is the same set.
  void attach(sync_tracks* tracks);
  bool attached() const { return edited != nullptr; }

  // Each returns true when it changed a key, and is then one step of undo.
  // A new key takes the interpolation of the key it replaces, else that of
  // the key before it, else step.
  bool set_value(std::size_t track, std::uint32_t row, float value);
  bool delete_key(std::size_t track, std::uint32_t row);
  // The interpolation of the key at `row`, or of the key before it (the
  // one shaping the row), moved to the next type.
  bool cycle_interpolation(std::size_t track, std::uint32_t row);
  bool delete_block(const track_block& block);
  // Every key of the block moved by `amount`.
  bool bias(const track_block& block, float amount);
  // Keeps the block's keys for paste; true when it held any row.
  bool copy(const track_block& block);
  bool cut(const track_block& block);
  // The copied keys placed from `track`, `row` on, replacing every key of
  // the area they cover; tracks past the last are left out.
  bool paste(std::size_t track, std::uint32_t row);

  bool undo();
  bool redo();
  std::size_t undo_steps() const { return done.size(); }
  std::size_t redo_steps() const { return undone.size(); }

  // Whether the track's keys differ from those last loaded or saved.
  bool unsaved(std::size_t track) const;
  bool any_unsaved() const;
  // The track's keys are now those of its file (after a save or a read).
  void mark_saved(std::size_t track);
  // The history forgets every step.
  void forget_history();
  // Some track files were read again: the tracks without unsaved edits take
  // what they now hold as saved, and the history, which may name keys no
  // longer there, restarts when any of them changed.
  void files_read();
  // Keys were changed by someone else (the sync editor): which tracks now
  // differ from their files, found again; the history, which may name keys
  // no longer there, restarts.
  void keys_changed_elsewhere();
  // After the tracks were read again: `keys` put back on `track` as
  // unsaved edits over what was read, with no step of undo.
  void keep_edits(std::size_t track, const std::vector<sync_key>& keys);

  const copied_keys& clipboard() const { return copied; }

private:
  struct track_change {
    std::size_t track;
    std::vector<sync_key> before;
    std::vector<sync_key> after;
  };
  using edit = std::vector<track_change>;

  // A step of the tracks' keys from `before` to what they hold now; false,
  // and no step, when nothing changed.
  bool commit(std::vector<track_change> changes);
  std::vector<sync_key> keys_of(std::size_t track) const;
  void put(std::size_t track, const std::vector<sync_key>& keys);
  void refresh_unsaved(std::size_t track);
  bool valid_track(std::size_t track) const;

  sync_tracks* edited = nullptr;
  std::deque<edit> done;
  std::vector<edit> undone;
  std::vector<std::vector<sync_key>> saved;
  std::vector<bool> differs;
  copied_keys copied;
};
