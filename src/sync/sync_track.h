#pragma once
// One sync track: a named float curve with keys on rows of the music, as
// the demoscene's sync editor keeps it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How the value moves from a key to the next; the codes are the editor's.
enum class sync_interpolation : std::uint8_t { step = 0, linear = 1, smooth = 2, ramp = 3 };
constexpr std::uint8_t sync_interpolation_count = 4;

struct sync_key {
  std::uint32_t row = 0;
  float value = 0.0f;
  std::uint8_t interpolation = 0;  // a sync_interpolation code
};

// One edit of a track's keys: the key set on its row, or the key on that
// row deleted.
struct sync_key_edit {
  sync_key key;
  bool deletes = false;
};

class sync_track {
public:
  explicit sync_track(std::string name);

  const std::string& name() const { return track_name; }
  // Sorted by row, rows unique.
  const std::vector<sync_key>& keys() const { return key_list; }

  // `keys` must be sorted by strictly increasing row.
  void replace_keys(std::vector<sync_key> keys);
  // Inserts the key, or replaces the one on the same row.
  void set_key(const sync_key& key);
  void delete_key(std::uint32_t row);
  // `edits` in the order they were made, all at once: the keys come out as
  // set_key and delete_key one after the other would leave them, in one
  // merge whatever the order of the rows (an insertion each would move the
  // keys after it every time).
  void apply_edits(const std::vector<sync_key_edit>& edits);
  // replace_keys with a copy, in the storage the track already has.
  void copy_keys(const std::vector<sync_key>& keys);

  // The value at a real-valued row: the first key's before it, the last
  // key's from it on, interpolated by the earlier key's type in between;
  // 0 without keys.
  float value_at(double row) const;
  // The same value, for a caller that moves through the track as playing
  // does. The track keeps the two keys of the segment it found last: most
  // frames fall into that segment again and read nothing else, and most of
  // the others into the next one. Only a seek, or keys edited since, makes
  // it search the keys.
  float value_following(double row);

private:
  std::string track_name;
  std::vector<sync_key> key_list;
  // The segment of the last value_following: the index of its first key
  // and copies of both keys. Edits drop the copies.
  std::size_t followed_segment = 0;
  sync_key followed_start;
  sync_key followed_end;
  bool following = false;
  // apply_edits' working storage, kept so that a flood of edits does not
  // allocate afresh in every frame; empty between calls.
  std::vector<std::uint64_t> edit_order;
  std::vector<sync_key> merged;

  // The key starting the segment that holds `row` (after the first key and
  // before the last); the segment starting at `hint` and the next one are
  // tried before a search.
  std::size_t segment_holding(double row, std::size_t hint) const;
};
