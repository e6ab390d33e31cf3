// The value of a sync track at a row, for each interpolation and at the
// edges of its keys, and the editor's key edits.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sync/sync_track.h"
#include "unit/sync_key_text.h"

namespace {

sync_track two_keys(std::uint8_t interpolation) {
  sync_track track("t");
  track.replace_keys({{10, 2.0f, interpolation}, {20, 6.0f, 0}});
  return track;
}

struct value_case {
  std::uint8_t interpolation;
  double row;
  float expected;
};

TEST(sync_track, value_at_follows_each_interpolation_between_and_around_its_keys) {
  const value_case cases[] = {
      // Before the first key, on it, on the last and after it.
      {1, -5.0, 2.0f}, {1, 0.0, 2.0f}, {1, 10.0, 2.0f}, {1, 20.0, 6.0f}, {1, 1e9, 6.0f},
      // t = 0.25 and 0.5 between rows 10 and 20, for each type.
      {0, 12.5, 2.0f}, {0, 19.99, 2.0f},
      {1, 12.5, 3.0f}, {1, 15.0, 4.0f},
      {2, 12.5, 2.0f + 4.0f * 0.0625f * 2.5f}, {2, 15.0, 4.0f},
      {3, 12.5, 2.0f + 4.0f * 0.0625f}, {3, 15.0, 3.0f},
  };
  for (const value_case& c : cases) {
    EXPECT_FLOAT_EQ(two_keys(c.interpolation).value_at(c.row), c.expected)
        << "type " << int(c.interpolation) << " at row " << c.row;
  }
}

TEST(sync_track, the_later_keys_type_does_not_shape_the_segment_before_it) {
  sync_track track("t");
  track.replace_keys({{0, 0.0f, 1}, {4, 4.0f, 0}, {8, 0.0f, 1}});
  EXPECT_FLOAT_EQ(track.value_at(2.0), 2.0f);
  EXPECT_FLOAT_EQ(track.value_at(6.0), 4.0f);  // step from row 4
  EXPECT_FLOAT_EQ(track.value_at(8.0), 0.0f);
}

TEST(sync_track, a_track_without_keys_is_zero_and_one_key_holds_everywhere) {
  sync_track track("t");
  EXPECT_EQ(track.value_at(3.0), 0.0f);
  track.set_key({7, -1.5f, 2});
  EXPECT_EQ(track.value_at(0.0), -1.5f);
  EXPECT_EQ(track.value_at(100.0), -1.5f);
  EXPECT_FALSE(std::isnan(track.value_at(NAN)));
}

TEST(sync_track, following_gives_the_values_of_a_fresh_search_forward_back_and_after_edits) {
  sync_track track("t");
  track.replace_keys({{2, 1.0f, 1}, {3, -2.0f, 2}, {7, 5.0f, 3}, {8, 0.5f, 0}, {20, 4.0f, 1}, {21, 9.0f, 1}});
  // Bit for bit: the sign of a zero and an infinity's NaNs included.
  auto expect_fresh = [&](double row) {
    const float fresh = track.value_at(row);
    const float followed = track.value_following(row);
    EXPECT_EQ(std::memcmp(&followed, &fresh, sizeof fresh), 0) << "row " << row << ": " << followed << " against " << fresh;
  };
  // Playing forward in steps smaller and larger than a segment, across
  // keys and exactly onto them, then back, jumping, off both ends and back.
  const double rows[] = {0.0, 2.0,  2.5,  3.0, 3.1, 6.99, 7.0,  7.5,  8.0,  8.0, 19.9, 20.0, 20.5,
                         21.0, 30.0, 20.9, 7.2, 2.1, 21.0, 2.0, 1.0,  8.5,  2.5, 20.2, -4.0, 3.5,  NAN, 7.9};
  for (double row : rows) expect_fresh(row);
  // Edits while a segment is followed: a key into it, its keys removed so
  // that it ends past the last key, all keys replaced by fewer, none.
  expect_fresh(12.0);
  track.set_key({10, 3.0f, 1});
  expect_fresh(12.0);
  track.set_key({10, -3.0f, 1});
  expect_fresh(12.5);
  track.delete_key(10);
  expect_fresh(12.5);
  expect_fresh(20.5);
  track.delete_key(21);
  expect_fresh(20.5);
  track.delete_key(20);
  expect_fresh(15.0);
  expect_fresh(5.0);
  track.replace_keys({{0, 1.0f, 1}, {100, 2.0f, 1}});
  expect_fresh(5.0);
  expect_fresh(50.0);
  // On the first key itself, coming from inside its segment.
  track.replace_keys({{2, INFINITY, 1}, {4, 1.0f, 1}, {6, -0.0f, 0}, {8, 2.0f, 0}});
  for (double row : {3.0, 2.0, 3.0, 6.0, 7.0, 6.0, 8.0}) expect_fresh(row);
  track.replace_keys({});
  expect_fresh(50.0);
}

std::vector<sync_key_edit> sets_on(const std::vector<std::uint32_t>& rows) {
  std::vector<sync_key_edit> edits;
  for (const std::uint32_t row : rows) {
    edits.push_back({{row, static_cast<float>(row) * 0.5f, static_cast<std::uint8_t>(row % 4)}, false});
  }
  return edits;
}

std::vector<std::uint32_t> rows_upto(std::uint32_t count) {
  std::vector<std::uint32_t> rows(count);
  std::iota(rows.begin(), rows.end(), 0u);
  return rows;
}

// Keys already on the track before the edits: some on rows the edits
// touch, some between and beyond them.
const std::vector<sync_key> earlier_keys = {{0, -1.0f, 1}, {3, -2.0f, 0}, {500, -3.0f, 2}, {5000, -4.0f, 3}};

TEST(sync_track, edits_in_any_order_and_any_batches_leave_the_keys_of_one_edit_at_a_time) {
  std::vector<std::uint32_t> descending = rows_upto(1000);
  std::reverse(descending.begin(), descending.end());
  std::vector<std::uint32_t> shuffled = rows_upto(1000);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<std::uint32_t> evens_then_odds;
  for (std::uint32_t row = 0; row < 1000; row += 2) evens_then_odds.push_back(row);
  for (int row = 999; row > 0; row -= 2) evens_then_odds.push_back(static_cast<std::uint32_t>(row));
  // One row edited again and again, across batches too: the last edit holds.
  const std::vector<sync_key_edit> one_row = {
      {{5, 1.0f, 0}, false}, {{5, 2.0f, 1}, false}, {{5, 0.0f, 0}, true}, {{5, 3.0f, 2}, false},
      {{3, 0.0f, 0}, true},  {{9, 0.0f, 0}, true},  {{7, 4.0f, 3}, false}, {{7, 0.0f, 0}, true},
      {{0, 5.0f, 1}, false}, {{6000, 6.0f, 0}, false}, {{5000, 0.0f, 0}, true}};
  std::vector<sync_key_edit> sets_and_deletes = sets_on(shuffled);
  for (std::uint32_t row = 0; row < 1000; row += 3) sets_and_deletes.push_back({{row, 0.0f, 0}, true});
  std::shuffle(sets_and_deletes.begin(), sets_and_deletes.end(), std::mt19937(11));

  struct order_case {
    const char* name;
    std::vector<sync_key_edit> edits;
  };
  const order_case cases[] = {
      {"ascending", sets_on(rows_upto(1000))},
      {"descending", sets_on(descending)},
      {"random", sets_on(shuffled)},
      {"evens up, then odds down", sets_on(evens_then_odds)},
      {"one row edited again and again", one_row},
      {"sets and deletes mixed", sets_and_deletes},
  };
  for (const order_case& c : cases) {
    sync_track one_at_a_time("t");
    one_at_a_time.replace_keys(earlier_keys);
    for (const sync_key_edit& edit : c.edits) {
      if (edit.deletes) {
        one_at_a_time.delete_key(edit.key.row);
      } else {
        one_at_a_time.set_key(edit.key);
      }
    }
    // A frame's edits at once, and frames of 1, 7 and 300 edits.
    for (const std::size_t batch : {c.edits.size(), std::size_t{1}, std::size_t{7}, std::size_t{300}}) {
      sync_track batched("t");
      batched.replace_keys(earlier_keys);
      batched.value_following(4.5);
      for (std::size_t from = 0; from < c.edits.size(); from += batch) {
        const auto end = c.edits.begin() + static_cast<std::ptrdiff_t>(std::min(from + batch, c.edits.size()));
        batched.apply_edits(std::vector<sync_key_edit>(c.edits.begin() + static_cast<std::ptrdiff_t>(from), end));
      }
      EXPECT_EQ(keys_text(batched.keys()), keys_text(one_at_a_time.keys())) << c.name << ", batches of " << batch;
      EXPECT_FLOAT_EQ(batched.value_following(4.5), one_at_a_time.value_at(4.5)) << c.name;
    }
  }
  // Whatever the order, the rows set give the track that setting them in
  // order gives.
  sync_track in_order("t");
  in_order.apply_edits(sets_on(rows_upto(1000)));
  for (const order_case& c : {cases[1], cases[2], cases[3]}) {
    sync_track track("t");
    track.apply_edits(c.edits);
    EXPECT_EQ(keys_text(track.keys()), keys_text(in_order.keys())) << c.name;
  }
  ASSERT_EQ(in_order.keys().size(), 1000u);
  EXPECT_EQ(in_order.keys()[999].row, 999u);
}

TEST(sync_track, set_key_inserts_in_order_or_replaces_and_delete_key_removes) {
  sync_track track("t");
  track.set_key({8, 1.0f, 0});
  track.set_key({2, 2.0f, 1});
  track.set_key({5, 3.0f, 0});
  track.set_key({5, 4.0f, 3});
  ASSERT_EQ(track.keys().size(), 3u);
  EXPECT_EQ(track.keys()[0].row, 2u);
  EXPECT_EQ(track.keys()[1].row, 5u);
  EXPECT_EQ(track.keys()[1].value, 4.0f);
  EXPECT_EQ(track.keys()[1].interpolation, 3);
  EXPECT_EQ(track.keys()[2].row, 8u);
  track.delete_key(5);
  track.delete_key(6);  // no key there: nothing happens
  ASSERT_EQ(track.keys().size(), 2u);
  EXPECT_FLOAT_EQ(track.value_at(5.0), 1.5f);
}

}  // namespace
