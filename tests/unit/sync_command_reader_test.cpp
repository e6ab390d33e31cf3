// The editor's commands read from a byte stream: whole commands in any
// split of the stream, each protocol error caught, and random streams.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sync/sync_command_reader.h"
#include "sync/sync_protocol.h"
#include "unit/sync_editor_bytes.h"

namespace {

using namespace sync_editor_bytes;

// Twelve bytes without a length or a terminator. The reader reports them as `greeted` before it
// gives out commands, so a stream meant to reach a command has to start with them.
bytes greeting() { return bytes{'h', 'e', 'l', 'l', 'o', ',', ' ', 'd', 'e', 'm', 'o', '!'}; }

bytes joined(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Every event of `stream`, given to the reader in pieces of `piece` bytes.
std::vector<std::string> events(const bytes& stream, std::size_t track_count, std::size_t piece) {
  // One reader takes the whole stream, so a command cut by a piece's end has to be carried over to
  // the next `add`. `piece` must be at least 1: with 0 the loop below would not move on.
  sync_command_reader reader(track_count);
  std::vector<std::string> seen;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    reader.add(stream.data() + at, std::min(piece, stream.size() - at));
    sync_command command;
    // Drained until `need_more`, because one piece may complete several commands, or none.
    for (;;) {
      const auto result = reader.next(command);
      if (result == sync_command_reader::result::need_more) break;
      // The comma expression adds the problem as the last event and returns the list, so the
      // pieces after an error are not given to the reader.
      if (result == sync_command_reader::result::error) return seen.push_back("error: " + reader.problem()), seen;
      if (result == sync_command_reader::result::greeted) {
        seen.push_back("greeted");
        continue;
      }
      // Indexed by the number of the command's kind, so the names have to stand in the order of
      // `sync_command::kind`.
      const char* const kinds[] = {"set_key", "delete_key", "set_row", "pause", "save_tracks"};
      // Prints the fields a command does not carry as well. `command` is reused within a piece, so
      // a value of -1.5 left over from a set_key would show in the delete_key after it, where 0 is
      // expected.
      seen.push_back(std::string(kinds[static_cast<int>(command.what)]) + " " + std::to_string(command.track) +
                     " " + std::to_string(command.row) + " " + std::to_string(command.value) + " " +
                     std::to_string(command.interpolation) + " " + std::to_string(command.paused));
    }
  }
  return seen;
}

TEST(sync_command_reader, reads_every_command_in_any_split_of_the_stream) {
  // Row bytes 0, 0, 1, 0 are 256; in the set_row below, 0, 1, 0, 2 are 65536 + 2 = 65538. Bytes
  // taken in the wrong order would give other rows.
  const bytes delete_key = joined({{1}, {0, 0, 0, 1}, {0, 0, 1, 0}});
  const bytes set_row = joined({{3}, {0, 1, 0, 2}});
  const bytes stream = joined({greeting(), set_key(2, 70000, -1.5f, 3), delete_key, set_row, {4, 1}, {4, 0}, {5}});
  const std::vector<std::string> expected = {
      "greeted",
      "set_key 2 70000 -1.500000 3 0",
      "delete_key 1 256 0.000000 0 0",
      "set_row 0 65538 0.000000 0 0",
      "pause 0 0 0.000000 0 1",
      "pause 0 0 0.000000 0 0",
      "save_tracks 0 0 0.000000 0 0",
  };
  // Pieces of 1 cut each multi-byte field; 13 ends one byte after the greeting, on set_key's
  // command byte; the last size gives the stream in one `add`.
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{13}, stream.size()}) {
    EXPECT_EQ(events(stream, 3, piece), expected) << "pieces of " << piece;
  }
}

TEST(sync_command_reader, a_protocol_error_ends_the_reading_after_the_good_commands) {
  struct error_case {
    const char* label;
    bytes stream;
    const char* problem;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Read with three tracks, so track 2 is the last good one and 3 the first refused. The wrong
  // greeting is eight bytes long: its capital D must be refused without waiting for the other
  // four.
  const error_case cases[] = {
      {"wrong greeting", bytes{'h', 'e', 'l', 'l', 'o', ',', ' ', 'D'}, "did not greet"},
      {"unknown command", joined({greeting(), {3, 0, 0, 0, 1}, {6}}), "unknown command 6"},
      {"get_track is not the editor's", joined({greeting(), {2}}), "unknown command 2"},
      {"track out of range", joined({greeting(), set_key(3, 0, 1.0f, 0)}), "track 3, but 3 tracks"},
      {"delete on a track out of range", joined({greeting(), {1, 0, 0, 0, 9, 0, 0, 0, 0}}), "track 9"},
      {"interpolation above 3", joined({greeting(), set_key(0, 0, 1.0f, 4)}), "interpolation type 4"},
      {"value not finite", joined({greeting(), set_key(1, 5, nan, 1)}), "not a finite number"},
  };
  for (const error_case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, c.stream.size()}) {
      const std::vector<std::string> seen = events(c.stream, 3, piece);
      ASSERT_FALSE(seen.empty()) << c.label;
      EXPECT_NE(seen.back().find(c.problem), std::string::npos) << c.label << ": " << seen.back();
      EXPECT_EQ(seen.back().rfind("error: ", 0), 0u) << c.label;
    }
  }
  // Before the error, the good commands came out; after it, nothing more.
  sync_command_reader reader(1);
  const bytes stream = joined({greeting(), {4, 1}, {9}, {4, 0}});
  reader.add(stream.data(), stream.size());
  sync_command command;
  EXPECT_EQ(reader.next(command), sync_command_reader::result::greeted);
  EXPECT_EQ(reader.next(command), sync_command_reader::result::command);
  EXPECT_EQ(reader.next(command), sync_command_reader::result::error);
  // A fresh greeting and good commands do not revive the reader: the error stays.
  reader.add(stream.data(), stream.size());
  EXPECT_EQ(reader.next(command), sync_command_reader::result::error);
}

TEST(sync_command_reader, random_streams_give_only_valid_commands_or_an_error) {
  std::mt19937 random(25);
  for (int round = 0; round < 2000; ++round) {
    bytes stream = greeting();
    const std::size_t length = random() % 200;
    // Mostly command bytes, so that streams go past the first command.
    for (std::size_t i = 0; i < length; ++i) stream.push_back(static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 6 : random()));
    // From 0 to 3 tracks; with 0, a set_key or delete_key cannot be valid and has to end in an
    // error.
    const std::size_t tracks = random() % 4;
    sync_command_reader reader(tracks);
    std::size_t at = 0;
    bool failed = false;
    while (at < stream.size() && !failed) {
      const std::size_t piece = std::min<std::size_t>(1 + random() % 17, stream.size() - at);
      reader.add(stream.data() + at, piece);
      at += piece;
      sync_command command;
      for (;;) {
        const auto result = reader.next(command);
        if (result == sync_command_reader::result::need_more) break;
        if (result == sync_command_reader::result::error) {
          EXPECT_FALSE(reader.problem().empty());
          failed = true;
          break;
        }
        if (result != sync_command_reader::result::command) continue;
        if (command.what == sync_command::kind::set_key || command.what == sync_command::kind::delete_key) {
          ASSERT_LT(command.track, tracks);
        }
        // Holds for kinds without these fields too, so what they leave in `command` must also be
        // in range.
        ASSERT_LT(command.interpolation, 4);
        ASSERT_TRUE(std::isfinite(command.value));
      }
    }
  }
}

TEST(sync_protocol, the_demos_requests_are_big_endian) {
  EXPECT_EQ(sync_protocol::greeting(), (bytes{'h', 'e', 'l', 'l', 'o', ',', ' ', 's', 'y', 'n', 'c', 't', 'r', 'a', 'c',
                                              'k', 'e', 'r', '!'}));
  EXPECT_EQ(sync_protocol::get_track_request("cam:x"), (bytes{2, 0, 0, 0, 5, 'c', 'a', 'm', ':', 'x'}));
  // Four different bytes, so a swapped order cannot pass.
  EXPECT_EQ(sync_protocol::set_row_request(0x01020304), (bytes{3, 1, 2, 3, 4}));
}

}  // namespace
