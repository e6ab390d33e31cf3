// The value of a sync track at a row, for each interpolation and at the
// edges of its keys, and the editor's key edits.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "sync/sync_track.h"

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
