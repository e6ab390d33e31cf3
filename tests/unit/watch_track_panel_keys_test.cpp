// The track panel's keys without a window: sequences of key presses
// against where the cursor ends and the time it asks the demo to seek to,
// and edits refused while the sync editor holds the keys.

#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "resources/demo_filesystem.h"
#include "sync/sync_tracks.h"
#include "unit/resources_test_support.h"
#include "watch/track_panel.h"

namespace {

// One call of panel.key; mods holds the GLFW modifier bits, 0 for a bare key.
struct press {
  int key;
  int mods;
};

// track and row are where the cursor stands after the whole sequence, while seek_to belongs to the
// last key alone.
struct move_case {
  const char* what;
  std::vector<press> keys;
  std::size_t track;
  std::uint32_t row;
  double seek_to;  // -1: no seek asked by the last key
};

class track_panel_keys : public resources_test::temp_dir_test {
protected:
  // A failed ASSERT here keeps the test body from running, so no test goes on without an open file
  // system.
  void SetUp() override {
    temp_dir_test::SetUp();
    ASSERT_TRUE(fs.open_loose_files());
    // 8 rows a second (bpm 120, 4 rows a beat: a bar is 16 rows); 10 s.
    tracks.load(sync_settings{8.0, "sync/t", {"a", "b", "c"}, 4.0}, fs, [](const std::string&) {}, [](const std::string&) {});
    // Only the first track gets keys. Row 5 is 0.625 s and row 40 is 5 s, which leaves free rows
    // above, between and below for the tests to move through.
    tracks.at(0).replace_keys({{5, 1.0f, 0}, {40, 2.0f, 1}});
  }

  // Gives each sequence a new panel, shown by toggle and standing at row 0. The tracks are not
  // reset, so keys edited earlier in the same test remain.
  void start_again() {
    panel = track_panel();
    panel.toggle();
    panel.attach(&tracks, 10.0);
    panel.follow(0.0);
  }

  demo_filesystem fs;
  sync_tracks tracks;
  // Declared after tracks so that it is destroyed first, while the tracks it was attached to still
  // exist.
  track_panel panel;
};

TEST_F(track_panel_keys, moves_put_the_cursor_and_seek_the_demo_to_its_row) {
  // Expected times are row / 8, so row 16 is 2.0 s and the last row is 10 * 8 = 80. The bar case
  // goes 0, 16, 32 and back to 16. Up at row 0 still asks for a seek, to 0.0, whereas a Ctrl move
  // that finds no key asks for none.
  const move_case cases[] = {
      {"down a row", {{GLFW_KEY_DOWN, 0}}, 0, 1, 0.125},
      {"up from row 0 stays", {{GLFW_KEY_UP, 0}}, 0, 0, 0.0},
      {"a bar down and back", {{GLFW_KEY_PAGE_DOWN, 0}, {GLFW_KEY_PAGE_DOWN, 0}, {GLFW_KEY_PAGE_UP, 0}}, 0, 16, 2.0},
      {"the last row of the time line", {{GLFW_KEY_END, 0}}, 0, 80, 10.0},
      {"the nearest key below, twice", {{GLFW_KEY_DOWN, GLFW_MOD_CONTROL}, {GLFW_KEY_DOWN, GLFW_MOD_CONTROL}}, 0, 40, 5.0},
      {"the nearest key above", {{GLFW_KEY_END, 0}, {GLFW_KEY_UP, GLFW_MOD_CONTROL}}, 0, 40, 5.0},
      {"no key below the last", {{GLFW_KEY_END, 0}, {GLFW_KEY_DOWN, GLFW_MOD_CONTROL}}, 0, 80, -1.0},
      {"right stops at the last track", {{GLFW_KEY_RIGHT, 0}, {GLFW_KEY_RIGHT, 0}, {GLFW_KEY_RIGHT, 0}}, 2, 0, -1.0},
      {"Tab goes round", {{GLFW_KEY_TAB, 0}, {GLFW_KEY_TAB, 0}, {GLFW_KEY_TAB, 0}}, 0, 0, -1.0},
      {"Shift+Tab goes back round", {{GLFW_KEY_TAB, GLFW_MOD_SHIFT}}, 2, 0, -1.0},
  };
  for (const move_case& c : cases) {
    start_again();
    track_panel_request request;
    for (const press& p : c.keys) {
      // Without a new request for each key, the seek asked by End would still be set after the
      // Ctrl+Down that finds nothing, and that case could not expect -1.
      request = track_panel_request{};
      EXPECT_TRUE(panel.key(p.key, p.mods, request)) << c.what;
      // Plays the part of the demo: the time asked for comes back as the current time before the
      // next key.
      if (request.seek) panel.follow(request.seek_to);
    }
    EXPECT_EQ(panel.cursor_track(), c.track) << c.what;
    EXPECT_EQ(panel.cursor_row(), c.row) << c.what;
    // Exact comparison holds because eighths of a second have exact binary values.
    EXPECT_EQ(request.seek ? request.seek_to : -1.0, c.seek_to) << c.what;
  }
}

TEST_F(track_panel_keys, shift_moves_select_a_block_across_tracks_and_an_unshifted_move_ends_it) {
  start_again();
  track_panel_request request;
  for (const press& p : std::vector<press>{{GLFW_KEY_DOWN, GLFW_MOD_SHIFT}, {GLFW_KEY_DOWN, GLFW_MOD_SHIFT},
                                           {GLFW_KEY_RIGHT, GLFW_MOD_SHIFT}}) {
    panel.key(p.key, p.mods, request);
    if (request.seek) panel.follow(request.seek_to);
  }
  ASSERT_TRUE(panel.selecting());
  // Both ends are inclusive: from track 0, row 0, two downs and one right give rows 0 to 2 on
  // tracks 0 and 1.
  const track_block block = panel.selection();
  EXPECT_EQ(block.first_track, 0u);
  EXPECT_EQ(block.last_track, 1u);
  EXPECT_EQ(block.first_row, 0u);
  EXPECT_EQ(block.last_row, 2u);
  panel.key(GLFW_KEY_DOWN, 0, request);
  EXPECT_FALSE(panel.selecting());
}

TEST_F(track_panel_keys, the_keys_watch_keeps_are_left_to_it) {
  start_again();
  track_panel_request request;
  for (int key : {GLFW_KEY_SPACE, GLFW_KEY_R, GLFW_KEY_F, GLFW_KEY_LEFT_BRACKET}) {
    // A false result means the panel did not take the key, so the caller may act on it.
    EXPECT_FALSE(panel.key(key, 0, request)) << key;
  }
  // The second toggle hides the panel that start_again showed.
  panel.toggle();
  EXPECT_FALSE(panel.key(GLFW_KEY_DOWN, 0, request)) << "hidden, the panel takes nothing";
}

TEST_F(track_panel_keys, while_read_only_typing_and_edits_change_nothing_and_say_why) {
  start_again();
  panel.set_read_only(true);
  for (const press& p : std::vector<press>{{GLFW_KEY_1, 0}, {GLFW_KEY_ENTER, 0}, {GLFW_KEY_DELETE, 0}, {GLFW_KEY_I, 0},
                                           {GLFW_KEY_E, 0}, {GLFW_KEY_V, GLFW_MOD_CONTROL}, {GLFW_KEY_Z, GLFW_MOD_CONTROL}}) {
    track_panel_request request;
    // A refused key still counts as taken, so it does not fall through to the caller's own
    // shortcuts; the refusal is told only by the request.
    EXPECT_TRUE(panel.key(p.key, p.mods, request)) << p.key;
    EXPECT_TRUE(request.refused) << p.key;
  }
  EXPECT_EQ(tracks.at(0).keys().size(), 2u);
  EXPECT_TRUE(tracks.at(1).keys().empty());
  EXPECT_FALSE(panel.edits().any_unsaved());
  EXPECT_FALSE(panel.message().empty());
  // Moving still seeks.
  track_panel_request request;
  EXPECT_TRUE(panel.key(GLFW_KEY_DOWN, 0, request));
  EXPECT_TRUE(request.seek);
  panel.set_read_only(false);
  // The cursor is still near the top, away from rows 5 and 40, so this adds a third key and does
  // not replace one.
  panel.key(GLFW_KEY_2, 0, request);
  panel.key(GLFW_KEY_ENTER, 0, request);
  EXPECT_EQ(tracks.at(0).keys().size(), 3u);
}

TEST_F(track_panel_keys, a_number_that_does_not_parse_sets_nothing) {
  start_again();
  track_panel_request request;
  // Typing collects the text "1-", which Enter cannot read as a number, so the track keeps its two
  // keys and the message quotes the text.
  for (int key : {GLFW_KEY_1, GLFW_KEY_MINUS, GLFW_KEY_ENTER}) panel.key(key, 0, request);
  EXPECT_EQ(tracks.at(0).keys().size(), 2u);
  EXPECT_NE(panel.message().find("1-"), std::string::npos);
  // The rejected text must be gone by now, or these keys would extend it and fail again.
  for (int key : {GLFW_KEY_MINUS, GLFW_KEY_2, GLFW_KEY_PERIOD, GLFW_KEY_5, GLFW_KEY_ENTER}) panel.key(key, 0, request);
  ASSERT_EQ(tracks.at(0).keys().size(), 3u);
  // The cursor never left row 0, so the new key sorts before the one at row 5.
  EXPECT_FLOAT_EQ(tracks.at(0).keys()[0].value, -2.5f);
}

}  // namespace
