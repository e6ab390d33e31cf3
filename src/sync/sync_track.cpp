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

}  // namespace

sync_track::sync_track(std::string name) : track_name(std::move(name)) {}

void sync_track::replace_keys(std::vector<sync_key> keys) { key_list = std::move(keys); }

void sync_track::set_key(const sync_key& key) {
  auto at = std::lower_bound(key_list.begin(), key_list.end(), key.row, row_before);
  if (at != key_list.end() && at->row == key.row) {
    *at = key;
  } else {
    key_list.insert(at, key);
  }
}

void sync_track::delete_key(std::uint32_t row) {
  auto at = std::lower_bound(key_list.begin(), key_list.end(), row, row_before);
  if (at != key_list.end() && at->row == row) key_list.erase(at);
}

float sync_track::value_at(double row) const {
  std::size_t segment = 0;
  return value_at(row, segment);
}

float sync_track::value_at(double row, std::size_t& segment) const {
  if (key_list.empty()) return 0.0f;
  if (!(row > static_cast<double>(key_list.front().row))) return key_list.front().value;
  if (row >= static_cast<double>(key_list.back().row)) return key_list.back().value;
  // Between the first and the last key: one segment holds `row`, the one
  // whose start is at or before it and whose end is after it.
  const auto holds = [&](std::size_t start) {
    return start + 1 < key_list.size() && key_list[start].row <= row && row < key_list[start + 1].row;
  };
  if (!holds(segment)) {
    if (holds(segment + 1)) {
      ++segment;
    } else {
      auto next = std::upper_bound(key_list.begin(), key_list.end(), row,
                                   [](double r, const sync_key& key) { return r < key.row; });
      segment = static_cast<std::size_t>(next - key_list.begin()) - 1;
    }
  }
  const sync_key& a = key_list[segment];
  const sync_key& b = key_list[segment + 1];
  const double t = (row - a.row) / (static_cast<double>(b.row) - a.row);
  const double a_value = a.value;
  return static_cast<float>(a_value + (b.value - a_value) * shaped(a.interpolation, t));
}
