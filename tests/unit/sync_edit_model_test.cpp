// The tracker's edit model: sequences of edits on three tracks against the
// keys they leave, undo and redo included, and which tracks then differ
// from their files.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/demo_filesystem.h"
#include "sync/sync_tracks.h"
#include "sync/track_edit_model.h"
#include "unit/resources_test_support.h"

namespace {

// "row:value:type" for each key, space-separated.
std::string keys_text(const sync_track& track) {
  std::string text;
  for (const sync_key& key : track.keys()) {
    // Long enough: a space, ten digits of row, at most twelve characters of `%g`, ten digits of
    // type, two colons and the NUL make 36. `%g` drops trailing zeros, so 3.0f reads "3" in the
    // tables.
    char one[64];
    std::snprintf(one, sizeof one, "%s%u:%g:%u", text.empty() ? "" : " ", key.row,
                  static_cast<double>(key.value), static_cast<unsigned>(key.interpolation));
    text += one;
  }
  return text;
}

// One edit written as the test table has it; false for a line it does not know.
bool run(track_edit_model& model, const std::string& line, bool& changed) {
  std::istringstream in(line);
  std::string op;
  in >> op;
  std::size_t t0 = 0, t1 = 0;
  std::uint32_t r0 = 0, r1 = 0;
  float value = 0.0f;
  if (op == "set") {
    in >> t0 >> r0 >> value;
    changed = model.set_value(t0, r0, value);
  } else if (op == "del") {
    in >> t0 >> r0;
    changed = model.delete_key(t0, r0);
  } else if (op == "interp") {
    in >> t0 >> r0;
    changed = model.cycle_interpolation(t0, r0);
  } else if (op == "paste") {
    in >> t0 >> r0;
    changed = model.paste(t0, r0);
  } else if (op == "undo") {
    changed = model.undo();
  } else if (op == "redo") {
    changed = model.redo();
  } else {
    in >> t0 >> r0 >> t1 >> r1;
    // The remaining edits name a block by two corners, read before the word itself is checked;
    // `bias` has its amount after them.
    const track_block block = track_block::spanning(t0, r0, t1, r1);
    if (op == "delblock") {
      changed = model.delete_block(block);
    } else if (op == "copy") {
      changed = model.copy(block);
    } else if (op == "cut") {
      changed = model.cut(block);
    } else if (op == "bias") {
      in >> value;
      changed = model.bias(block, value);
    } else {
      return false;
    }
  }
  // `fail()` is set when a number was missing or unreadable. Running into the end of the line
  // alone does not set it, so a bare "undo" passes.
  return !in.fail();
}

// One row of the table: `edits` run in order from the keys of `start_again`, and `expected` is
// written as `keys_text` prints it, with "" for a track without keys.
struct edit_case {
  const char* what;
  std::vector<std::string> edits;
  // The keys of tracks a, b and c afterwards.
  std::vector<std::string> expected;
  // Whether the last edit reported a change.
  bool last_changed;
};

class sync_edit_model_test : public resources_test::temp_dir_test {
protected:
  void SetUp() override {
    temp_dir_test::SetUp();
    ASSERT_TRUE(fs.open_loose_files());
    start_again();
  }

  // No files: three tracks without keys, then the keys each case starts
  // from, and a model with no history.
  void start_again() {
    // Eight rows per second. Both line callbacks drop what they get, as the missing files are
    // intended here.
    tracks.load(sync_settings{8.0, "sync/t", {"a", "b", "c"}}, fs, [](const std::string&) {}, [](const std::string&) {});
    tracks.at(0).replace_keys({{0, 1.0f, 1}, {8, 3.0f, 0}});
    tracks.at(1).replace_keys({{4, 10.0f, 2}});
    // A new model has neither history nor a copied block, so cases cannot reach into one another.
    // It is attached after the keys are set, and these starting keys then count as saved.
    model = track_edit_model();
    model.attach(&tracks);
  }

  demo_filesystem fs;
  sync_tracks tracks;
  track_edit_model model;
};

TEST_F(sync_edit_model_test, edit_sequences_leave_the_expected_keys) {
  // Numbers in an edit are track, row and, for a block, the second track and row, both ends
  // included. "copy 0 0 1 4" takes a's key on row 0 and b's on row 4; "paste 1 16" moves them one
  // track and 16 rows on, to b's row 16 and c's row 20. The area pasted over is rows 16 to 20, so
  // c's key on row 17 goes and the one on row 30 stays. Three "interp" steps take type 1 through 2
  // and 3 to 0.
  const edit_case cases[] = {
      {"nothing", {}, {"0:1:1 8:3:0", "4:10:2", ""}, false},
      {"a new key takes the type of the key before it",
       {"set 0 4 2"}, {"0:1:1 4:2:1 8:3:0", "4:10:2", ""}, true},
      {"a key replaced keeps its type", {"set 1 4 -0.5"}, {"0:1:1 8:3:0", "4:-0.5:2", ""}, true},
      {"a first key on an empty track is step", {"set 2 3 7"}, {"0:1:1 8:3:0", "4:10:2", "3:7:0"}, true},
      {"the same value again is no edit", {"set 0 8 3"}, {"0:1:1 8:3:0", "4:10:2", ""}, false},
      {"delete", {"del 0 0"}, {"8:3:0", "4:10:2", ""}, true},
      {"delete where there is no key", {"del 0 5"}, {"0:1:1 8:3:0", "4:10:2", ""}, false},
      {"interpolation cycles through the four types",
       {"interp 0 0", "interp 0 0", "interp 0 0"}, {"0:1:0 8:3:0", "4:10:2", ""}, true},
      {"between keys the key shaping the row cycles",
       {"interp 1 6"}, {"0:1:1 8:3:0", "4:10:3", ""}, true},
      {"before the first key nothing cycles", {"interp 1 2"}, {"0:1:1 8:3:0", "4:10:2", ""}, false},
      {"a block deleted across tracks", {"delblock 0 4 1 8"}, {"0:1:1", "", ""}, true},
      {"a block copied and pasted keeps its relative rows",
       {"copy 0 0 1 4", "paste 1 16"},
       {"0:1:1 8:3:0", "4:10:2 16:1:1", "20:10:2"}, true},
      {"paste replaces the keys of the area it covers",
       {"set 2 17 5", "set 2 30 6", "copy 0 0 1 4", "paste 1 16"},
       {"0:1:1 8:3:0", "4:10:2 16:1:1", "20:10:2 30:6:0"}, true},
      {"paste past the last track leaves those tracks out",
       {"copy 0 0 1 8", "paste 2 0"}, {"0:1:1 8:3:0", "4:10:2", "0:1:1 8:3:0"}, true},
      {"cut", {"cut 0 0 0 3", "paste 0 100"}, {"8:3:0 100:1:1", "4:10:2", ""}, true},
      {"paste with nothing copied", {"paste 0 0"}, {"0:1:1 8:3:0", "4:10:2", ""}, false},
      {"bias moves only the keys in the block",
       {"bias 0 1 1 8 0.5"}, {"0:1:1 8:3.5:0", "4:10.5:2", ""}, true},
      {"bias down by one", {"bias 0 0 0 0 -1"}, {"0:0:1 8:3:0", "4:10:2", ""}, true},
      {"bias of a block without keys is no edit", {"bias 2 0 2 99 1"}, {"0:1:1 8:3:0", "4:10:2", ""}, false},
      {"undo takes back a block edit across tracks at once",
       {"delblock 0 0 2 99", "undo"}, {"0:1:1 8:3:0", "4:10:2", ""}, true},
      {"undo and redo in turn",
       {"set 0 2 5", "del 1 4", "undo", "undo", "redo"}, {"0:1:1 2:5:1 8:3:0", "4:10:2", ""}, true},
      {"a new edit drops what could be redone",
       {"set 0 2 5", "undo", "set 2 1 1", "redo"}, {"0:1:1 8:3:0", "4:10:2", "1:1:0"}, false},
      {"undo past the first edit", {"set 0 2 5", "undo", "undo"}, {"0:1:1 8:3:0", "4:10:2", ""}, false},
      {"copy is no edit to undo", {"set 0 2 5", "copy 0 0 0 8", "undo"}, {"0:1:1 8:3:0", "4:10:2", ""}, true},
  };
  for (const edit_case& c : cases) {
    start_again();
    // Stays false for the case without edits; otherwise each `run` overwrites it and the last one
    // counts.
    bool changed = false;
    for (const std::string& edit : c.edits) ASSERT_TRUE(run(model, edit, changed)) << edit;
    for (std::size_t t = 0; t < 3; ++t) EXPECT_EQ(keys_text(tracks.at(t)), c.expected[t]) << c.what << ", track " << t;
    EXPECT_EQ(changed, c.last_changed) << c.what;
  }
}

TEST_F(sync_edit_model_test, two_hundred_and_fifty_six_edits_are_undone_and_redone) {
  // Fills the history exactly. Row 0 gets value 0 and is still an edit, because the key is new.
  for (std::uint32_t row = 0; row < track_edit_model::history_limit; ++row) {
    ASSERT_TRUE(model.set_value(2, row, static_cast<float>(row)));
  }
  EXPECT_EQ(tracks.at(2).keys().size(), track_edit_model::history_limit);
  std::size_t undone = 0;
  while (model.undo()) ++undone;
  EXPECT_EQ(undone, track_edit_model::history_limit);
  EXPECT_TRUE(tracks.at(2).keys().empty());
  std::size_t redone = 0;
  while (model.redo()) ++redone;
  EXPECT_EQ(redone, track_edit_model::history_limit);
  EXPECT_EQ(tracks.at(2).keys().size(), track_edit_model::history_limit);
}

TEST_F(sync_edit_model_test, the_oldest_edit_goes_once_the_history_is_full) {
  // `<=` makes one edit more than fits. The first, on row 0, is dropped from the history, so
  // undoing the rest leaves its key: value 1, and type 0 as the first key on an empty track.
  for (std::uint32_t row = 0; row <= track_edit_model::history_limit; ++row) model.set_value(2, row, 1.0f);
  while (model.undo()) {
  }
  EXPECT_EQ(keys_text(tracks.at(2)), "0:1:0");
}

TEST_F(sync_edit_model_test, a_track_is_unsaved_while_its_keys_differ_from_its_file) {
  EXPECT_FALSE(model.any_unsaved());
  model.set_value(1, 9, 2.0f);
  EXPECT_TRUE(model.unsaved(1));
  EXPECT_FALSE(model.unsaved(0));
  model.undo();
  EXPECT_FALSE(model.any_unsaved());
  model.redo();
  model.mark_saved(1);
  EXPECT_FALSE(model.any_unsaved());
  // `mark_saved` made the keys with row 9 the saved ones, so going back to the starting keys is
  // now a difference.
  model.undo();
  EXPECT_TRUE(model.unsaved(1));
}

TEST_F(sync_edit_model_test, edits_reach_the_values_the_frame_reads) {
  std::vector<float> values;
  tracks.values_at(0.5, values);  // row 4: between a's keys
  // Row 4 is halfway from 1 on row 0 to 3 on row 8: 1 + 2 * 4 / 8 = 2.
  EXPECT_FLOAT_EQ(values[0], 2.0f);
  // Sets a key right on the row being read, so its value comes out unmixed; a value kept from the
  // first read would show.
  model.set_value(0, 4, 9.0f);
  tracks.values_at(0.5, values);
  EXPECT_FLOAT_EQ(values[0], 9.0f);
  model.undo();
  tracks.values_at(0.5, values);
  EXPECT_FLOAT_EQ(values[0], 2.0f);
}

}  // namespace
