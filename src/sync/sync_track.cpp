#include "sync/sync_track.h"

#include <algorithm>
#include <utility>

namespace {

bool row_before(const sync_key& key, std::uint32_t row) { return key.row < row; }

// The editor's curves between two keys; `t` runs from 0 at the first key to
// 1 at the second.
double shaped(std::uint8_t interpolation, double t) {
  switch (static_cast<sync_interpolation>(interpolation)) {
    case sync_interpolation::step:
      return 0.0;
    case sync_interpolation::linear:
      return t;
    case sync_interpolation::smooth:
      return t * t * (3.0 - 2.0 * t);
    case sync_interpolation::ramp:
      return t * t;
  }
  return 0.0;
}

// The value at `row`, which lies from `a`'s row up to `b`'s.
float between(const sync_key& a, const sync_key& b, double row) {
  const double t = (row - a.row) / (static_cast<double>(b.row) - a.row);
  const double a_value = a.value;
  return static_cast<float>(a_value + (b.value - a_value) * shaped(a.interpolation, t));
}

}  // namespace

sync_track::sync_track(std::string name) : track_name(std::move(name)) {}

void sync_track::replace_keys(std::vector<sync_key> keys) {
  key_list = std::move(keys);
  following = false;
}

void sync_track::set_key(const sync_key& key) {
  auto at = std::lower_bound(key_list.begin(), key_list.end(), key.row, row_before);
  if (at != key_list.end() && at->row == key.row) {
    *at = key;
  } else {
    key_list.insert(at, key);
  }
  following = false;
}

void sync_track::delete_key(std::uint32_t row) {
  auto at = std::lower_bound(key_list.begin(), key_list.end(), row, row_before);
  if (at != key_list.end() && at->row == row) key_list.erase(at);
  following = false;
}

void sync_track::copy_keys(const std::vector<sync_key>& keys) {
  key_list = keys;
  following = false;
}

void sync_track::apply_edits(const std::vector<sync_key_edit>& edits) {
  if (edits.empty()) return;
  // Each edit as its row above its place in `edits`: sorted, the edits of
  // one row keep their order, and the last of them counts. (Plain integers
  // sort several times faster than the edits themselves.)
  edit_order.resize(edits.size());
  for (std::size_t i = 0; i < edits.size(); ++i) edit_order[i] = std::uint64_t{edits[i].key.row} << 32 | i;
  std::sort(edit_order.begin(), edit_order.end());
  merged.clear();
  merged.reserve(key_list.size() + edits.size());
  auto kept = key_list.cbegin();
  for (std::size_t i = 0; i < edit_order.size(); ++i) {
    const std::uint32_t row = static_cast<std::uint32_t>(edit_order[i] >> 32);
    if (i + 1 < edit_order.size() && static_cast<std::uint32_t>(edit_order[i + 1] >> 32) == row) continue;
    const sync_key_edit& edit = edits[edit_order[i] & 0xffffffffu];
    auto later = kept;
    while (later != key_list.cend() && later->row < row) ++later;
    merged.insert(merged.end(), kept, later);
    kept = later;
    if (kept != key_list.cend() && kept->row == row) ++kept;
    if (!edit.deletes) merged.push_back(edit.key);
  }
  merged.insert(merged.end(), kept, key_list.cend());
  key_list.swap(merged);
  merged.clear();
  following = false;
}

std::size_t sync_track::segment_holding(double row, std::size_t hint) const {
  const auto holds = [&](std::size_t start) {
    return start + 1 < key_list.size() && key_list[start].row <= row && row < key_list[start + 1].row;
  };
  if (holds(hint)) return hint;
  if (holds(hint + 1)) return hint + 1;
  auto next = std::upper_bound(key_list.begin(), key_list.end(), row,
                               [](double r, const sync_key& key) { return r < key.row; });
  return static_cast<std::size_t>(next - key_list.begin()) - 1;
}

float sync_track::value_at(double row) const {
  if (key_list.empty()) return 0.0f;
  if (!(row > static_cast<double>(key_list.front().row))) return key_list.front().value;
  if (row >= static_cast<double>(key_list.back().row)) return key_list.back().value;
  const std::size_t start = segment_holding(row, 0);
  return between(key_list[start], key_list[start + 1], row);
}

float sync_track::value_following(double row) {
  // On the track's first key the value is that key's own, not one
  // interpolated from it (they differ for an infinite value).
  const bool from_start = followed_segment == 0 ? row > followed_start.row : row >= followed_start.row;
  if (following && from_start && row < followed_end.row) return between(followed_start, followed_end, row);
  if (key_list.empty()) return 0.0f;
  if (!(row > static_cast<double>(key_list.front().row))) return key_list.front().value;
  if (row >= static_cast<double>(key_list.back().row)) return key_list.back().value;
  followed_segment = segment_holding(row, followed_segment);
  followed_start = key_list[followed_segment];
  followed_end = key_list[followed_segment + 1];
  following = true;
  return between(followed_start, followed_end, row);
}
