// Track files as the sync editor writes them, the names tracks take, the
// description's "sync" block, and loading the tracks from loose files and
// from an archive alike.

#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <json/reader.h>
#include <gtest/gtest.h>

#include "resources/archive_writer.h"
#include "resources/demo_filesystem.h"
#include "sync/glsl_names.h"
#include "sync/sync_settings.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"
#include "unit/resources_test_support.h"

namespace {

using resources_test::temp_dir_test;
using resources_test::write_file;

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Encodes the keys properly, then writes `count` over the first four bytes, so the count can
// contradict the keys that follow.
std::vector<std::uint8_t> raw_track(std::uint32_t count, const std::vector<sync_key>& keys) {
  std::vector<std::uint8_t> bytes = encode_track_file(keys);
  std::memcpy(bytes.data(), &count, 4);  // the tests run little-endian
  return bytes;
}

TEST(sync_names, file_names_escape_what_the_editor_escapes) {
  // Letters, digits, '.', '_' and '/' stay; the other bytes here become '-' and two hex digits in
  // capitals. ':' is 0x3A, hence "-3A". The escape goes by byte, not by character, so the two
  // bytes of é give "-C3-A9".
  const struct {
    const char* track;
    const char* file;
  } cases[] = {
      {"camera:x", "data/sync/demo_camera-3Ax.track"},
      {"flash", "data/sync/demo_flash.track"},
      {"a.b_c/d", "data/sync/demo_a.b_c/d.track"},
      {"sp ace#", "data/sync/demo_sp-20ace-23.track"},
      {"\xc3\xa9", "data/sync/demo_-C3-A9.track"},
  };
  for (const auto& c : cases) EXPECT_EQ(track_file_name("data/sync/demo", c.track), c.file);
}

TEST(sync_names, glsl_names_keep_letters_digits_and_underscores_one_per_character) {
  // In "\xc3\xc3\xa9" the first C3 has no continuation byte after it and becomes one '_'; the
  // second forms é with A9 and becomes the other. Different tracks can end up with the same name,
  // as "camera:x" and "camera.x" would, which the sync block refuses below.
  const struct {
    const char* track;
    const char* glsl;
  } cases[] = {
      {"camera:x", "camera_x"},
      {"fx.glow/2", "fx_glow_2"},
      {"plain_1", "plain_1"},
      // One '_' per UTF-8 character: é (2 bytes), € (3), an emoji (4).
      {"caf\xc3\xa9:x", "caf__x"},
      {"\xe2\x82\xac", "_"},
      {"a\xf0\x9f\x8e\xb5" "b", "a_b"},
      // Bytes that start no UTF-8 character (Latin-1 é, a cut sequence) are one each.
      {"caf\xe9", "caf_"},
      {"x\xc3", "x_"},
      {"\xc3\xc3\xa9", "__"},
      {"\x80\x80", "__"},
  };
  for (const auto& c : cases) EXPECT_EQ(glsl_track_name(c.track), c.glsl) << c.track;
}

TEST(sync_names, glsl_names_no_shader_can_declare_are_told_apart) {
  // "outline" and "mainly" begin with "out" and "main" and are still allowed, so reserved words
  // must match whole. "gl_" is refused as a prefix, and a digit as the first character.
  const struct {
    const char* glsl;
    const char* reason;  // null: a shader can declare it
  } cases[] = {
      {"camera_x", nullptr},   {"_x", nullptr},          {"x_", nullptr},       {"iTime2", nullptr},
      {"sin", nullptr},        {"buffer", nullptr},      {"outline", nullptr},  {"mainly", nullptr},
      {"gl_x", "\"gl_\""},     {"gl_", "\"gl_\""},       {"3d", "digit"},       {"0", "digit"},
      {"a__b", "\"__\""},      {"__", "\"__\""},         {"smooth", "GLSL language"},
      {"flat", "GLSL language"}, {"input", "GLSL language"}, {"filter", "GLSL language"},
      {"main", "function main"},
  };
  for (const auto& c : cases) {
    const char* reason = undeclarable_glsl_name(c.glsl);
    if (c.reason == nullptr) {
      // `reason` is printed when this fails, and then it is not null.
      EXPECT_EQ(reason, nullptr) << c.glsl << ": " << reason;
    } else {
      ASSERT_NE(reason, nullptr) << c.glsl;
      EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.glsl << ": " << reason;
    }
  }
}

TEST(track_file, keys_survive_a_round_trip_bit_for_bit) {
  // Chosen for what a careless round trip loses: -0.0f compares equal to 0.0f, so values are
  // compared as bytes below, and row 4000000000 is above the range of a signed 32-bit number.
  const std::vector<sync_key> keys = {{0, 1.5f, 0}, {7, -0.0f, 1}, {4000000000u, 3.25e-8f, 3}};
  const std::vector<std::uint8_t> bytes = encode_track_file(keys);
  // A 4-byte count, then row (4), value (4) and type (1) per key: 4 + 9 * 3 = 31 bytes.
  ASSERT_EQ(bytes.size(), 4u + 9u * keys.size());
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[4 + 9 + 0], 7);  // rows are little-endian
  std::vector<sync_key> read;
  std::string problem;
  ASSERT_TRUE(decode_track_file(bytes, read, problem)) << problem;
  ASSERT_EQ(read.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(read[i].row, keys[i].row);
    EXPECT_EQ(std::memcmp(&read[i].value, &keys[i].value, 4), 0);
    EXPECT_EQ(read[i].interpolation, keys[i].interpolation);
  }
  // `read` still holds three keys here, so reading a file with none has to empty it.
  EXPECT_TRUE(decode_track_file(encode_track_file({}), read, problem));
  EXPECT_TRUE(read.empty());
}

TEST(track_file, damaged_files_are_refused_with_what_is_wrong) {
  // Two keys make 22 bytes; without the last one 21 are left while the count still says 2.
  std::vector<std::uint8_t> truncated = encode_track_file({{1, 1.0f, 0}, {2, 2.0f, 0}});
  truncated.pop_back();
  // The count 4294967295 stands before a single key, and its size at 9 bytes per key does not fit
  // in 32 bits, so the comparison with the file's length must not wrap. Keys are numbered from 1
  // in the messages, and equal rows are refused like falling ones.
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* says;
  } cases[] = {
      {{1, 0}, "shorter than its 4-byte key count"},
      {truncated, "announces 2 keys but is 21 bytes"},
      {raw_track(0xFFFFFFFFu, {{1, 1.0f, 0}}), "announces 4294967295 keys"},
      {encode_track_file({{5, 1.0f, 0}, {5, 2.0f, 0}}), "key 2 is on row 5, not after"},
      {encode_track_file({{5, 1.0f, 0}, {3, 2.0f, 0}}), "key 2 is on row 3"},
      {encode_track_file({{5, 1.0f, 4}}), "key 1 has interpolation type 4"},
      {encode_track_file({{5, 1.0f, 0}, {6, NAN, 0}}), "key 2 (row 6) has a value that is not a finite"},
  };
  for (const auto& c : cases) {
    std::vector<sync_key> keys = {{9, 9.0f, 0}};
    std::string problem;
    EXPECT_FALSE(decode_track_file(c.bytes, keys, problem)) << c.says;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    ASSERT_EQ(keys.size(), 1u) << "a damaged file must leave the keys as they were";
  }
}

TEST(track_file, random_bytes_never_crash_the_reader) {
  std::mt19937 random(1234);
  std::vector<sync_key> keys;
  std::string problem;
  for (int round = 0; round < 20000; ++round) {
    // Lengths from 0 to 47, so files too short for the count come up as well.
    std::vector<std::uint8_t> bytes(random() % 48);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Even rounds get a count made from their length, as a random one would hardly ever pass the
    // length check. The division rounds down: 31 bytes give count 3 and match (4 + 27), 30 give 2
    // and are still refused.
    if (bytes.size() >= 4 && round % 2 == 0) {
      const std::uint32_t count = static_cast<std::uint32_t>((bytes.size() - 4) / 9);
      std::memcpy(bytes.data(), &count, 4);
    }
    if (decode_track_file(bytes, keys, problem)) {
      for (std::size_t i = 1; i < keys.size(); ++i) ASSERT_LT(keys[i - 1].row, keys[i].row);
    }
  }
}

Json::Value parsed(const char* text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text, text + std::strlen(text), &value, &errors)) << errors;
  return value;
}

// The uniforms a player sets itself, as the engine hands them over.
const std::vector<std::string> player_uniforms = {"iTime", "iRes", "iSpectrum"};

sync_block read_block(const Json::Value& description, sync_settings& settings,
                std::vector<sync_settings_problem>& problems) {
  return read_sync_settings(description, player_uniforms, settings, problems);
}

TEST(sync_block, rates_path_and_tracks_are_read) {
  sync_settings settings;
  std::vector<sync_settings_problem> problems;
  ASSERT_EQ(read_block(parsed(R"({"sync": {"bpm": 120, "rowsPerBeat": 8, "path": "data/sync/demo",
                                          "tracks": ["camera:x", "flash"]}})"),
                               settings, problems),
            sync_block::valid);
  // 120 beats per minute / 60 * 8 rows per beat = 16.
  EXPECT_DOUBLE_EQ(settings.rows_per_second, 16.0);
  EXPECT_EQ(settings.path, "data/sync/demo");
  EXPECT_EQ(settings.tracks, (std::vector<std::string>{"camera:x", "flash"}));
  ASSERT_EQ(read_block(parsed(R"({"sync": {"rowsPerSecond": 2.5, "path": "s", "tracks": []}})"),
                               settings, problems),
            sync_block::valid);
  EXPECT_DOUBLE_EQ(settings.rows_per_second, 2.5);
  // A description without "sync" is no problem and adds none, which the check below covers for the
  // three reads.
  EXPECT_EQ(read_block(parsed(R"({"flow": []})"), settings, problems), sync_block::absent);
  EXPECT_TRUE(problems.empty());
}

TEST(sync_block, each_problem_is_named_at_its_key) {
  // Each description has one thing wrong and must give one problem. 1e200 / 60 * 1e200 overflows
  // to infinity and 1e-200 / 60 * 1e-200 falls to 0, though the factors are positive and finite.
  // 1e-320 can still be stored, but 1 / 1e-320, the length of a row, is infinity. "cam:x" and
  // "cam.x" differ as tracks yet meet in the name shaders use.
  const struct {
    const char* description;
    const char* at;
    const char* says;
  } cases[] = {
      {R"({"sync": 3})", "sync", "must be an object"},
      {R"({"sync": {"path": "s", "tracks": []}})", "sync", "needs \"rowsPerSecond\""},
      {R"({"sync": {"rowsPerSecond": 4, "bpm": 1, "path": "s", "tracks": []}})", "sync", "not both"},
      {R"({"sync": {"rowsPerSecond": 0, "path": "s", "tracks": []}})", "sync.rowsPerSecond", "positive"},
      {R"({"sync": {"rowsPerSecond": true, "path": "s", "tracks": []}})", "sync.rowsPerSecond", "positive"},
      {R"({"sync": {"bpm": -120, "rowsPerBeat": 4, "path": "s", "tracks": []}})", "sync.bpm", "positive"},
      {R"({"sync": {"bpm": 120, "path": "s", "tracks": []}})", "sync.rowsPerBeat", "positive"},
      {R"({"sync": {"rowsPerSecond": 4, "path": "", "tracks": []}})", "sync.path", "non-empty string"},
      {R"({"sync": {"rowsPerSecond": 4, "path": "s", "tracks": "a"}})", "sync.tracks", "array"},
      {R"({"sync": {"rowsPerSecond": 4, "path": "s", "tracks": ["a", 1]}})", "sync.tracks[1]", "non-empty"},
      {R"({"sync": {"rowsPerSecond": 4, "path": "s", "tracks": ["a", "a"]}})", "sync.tracks[1]", "twice"},
      {R"({"sync": {"rowsPerSecond": 4, "path": "s", "tracks": ["cam:x", "cam.x"]}})", "sync.tracks[1]",
       "tracks \"cam:x\" and \"cam.x\" are both \"cam_x\""},
      // Positive numbers whose rows per second, or whose row's length, is not finite.
      {R"({"sync": {"bpm": 1e200, "rowsPerBeat": 1e200, "path": "s", "tracks": []}})", "sync",
       "\"bpm\" / 60 x \"rowsPerBeat\" is inf: rows per second must be finite"},
      {R"({"sync": {"bpm": 1e-200, "rowsPerBeat": 1e-200, "path": "s", "tracks": []}})", "sync", "is 0:"},
      {R"({"sync": {"rowsPerSecond": 1e-320, "path": "s", "tracks": []}})", "sync.rowsPerSecond",
       "the seconds a row lasts"},
      // A NUL would cut the name short wherever it is handed on.
      {R"({"sync": {"rowsPerSecond": 4, "path": "s", "tracks": ["a\u0000b"]}})", "sync.tracks[0]", "NUL"},
      {R"({"sync": {"rowsPerSecond": 4, "path": "s\u0000t", "tracks": []}})", "sync.path", "NUL"},
      // The player's own uniforms are not tracks' to take.
      {R"({"sync": {"rowsPerSecond": 4, "path": "s", "tracks": ["iTime"]}})", "sync.tracks[0]",
       "track \"iTime\" is \"iTime\" in shaders, a uniform the player sets itself"},
      {R"({"sync": {"rowsPerSecond": 4, "path": "s", "tracks": ["a", "iRes"]}})", "sync.tracks[1]", "iRes"},
      {R"({"sync": {"rowsPerSecond": 4, "path": "s", "tracks": ["iSpectrum"]}})", "sync.tracks[0]", "itself"},
  };
  for (const auto& c : cases) {
    sync_settings settings;
    // A mark to show that an invalid block leaves the caller's settings as they were.
    settings.path = "kept";
    std::vector<sync_settings_problem> problems;
    EXPECT_EQ(read_block(parsed(c.description), settings, problems), sync_block::invalid) << c.description;
    // Asserted before `problems[0]` is read, and exact, so one mistake is not reported twice.
    ASSERT_EQ(problems.size(), 1u) << c.description;
    EXPECT_EQ(problems[0].json_path, c.at) << c.description;
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].message;
    EXPECT_EQ(settings.path, "kept");
  }
}

// Gives three tracks, of which two have contents to write; "absent" is left without any, to take
// the path of a missing file. The tests write the files themselves, since where and how they lie
// is what differs.
class sync_loading_test : public temp_dir_test {
protected:
  sync_settings settings{4.0, "data/sync/demo", {"camera:x", "flash", "absent"}};
  std::vector<std::uint8_t> camera = encode_track_file({{0, 0.0f, 1}, {8, 1.0f, 0}});
  std::vector<std::uint8_t> flash = encode_track_file({{4, 5.0f, 0}});

  // Every line of the load, a damaged file's marked "damaged: ".
  std::vector<std::string> load(sync_tracks& tracks, demo_filesystem& fs, bool expect_all_read = true) {
    // Both callbacks add to one list, so the order of plain and damaged lines is checked too. A
    // missing file is no failure: `load` is expected to return false for damaged ones.
    std::vector<std::string> lines;
    EXPECT_EQ(tracks.load(
                  settings, fs, [&](const std::string& line) { lines.push_back(line); },
                  [&](const std::string& line) { lines.push_back("damaged: " + line); }),
              expect_all_read);
    return lines;
  }
};

TEST_F(sync_loading_test, loose_files_and_an_archive_give_the_same_values) {
  std::string error;
  // The archive lies in the test's folder and the loose files under "loose", so each of the two
  // working folders below offers one source and not the other.
  ASSERT_TRUE(write_archive("demo.dat",
                            {{"data/sync/demo_camera-3Ax.track", camera}, {"data/sync/demo_flash.track", flash}},
                            error))
      << error;
  std::filesystem::create_directories("loose/data/sync");
  write_file("loose/data/sync/demo_camera-3Ax.track", as_text(camera));
  write_file("loose/data/sync/demo_flash.track", as_text(flash));

  std::vector<std::vector<float>> values;
  for (const char* folder : {".", "loose"}) {
    // Built from `dir`, as the working folder has moved by the second round.
    std::filesystem::current_path(dir / folder);
    demo_filesystem fs;
    ASSERT_TRUE(fs.open());
    sync_tracks tracks;
    const std::vector<std::string> lines = load(tracks, fs);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Sync track \"absent\": no file \"data/sync/demo_absent.track\", the track has no keys");
    EXPECT_EQ(tracks.find("flash"), 1u);
    EXPECT_EQ(tracks.find("nothing"), tracks.size());
    std::vector<float> at_one_second;
    tracks.values_at(1.0, at_one_second);  // row 4
    values.push_back(at_one_second);
  }
  // At 4 rows per second, one second is row 4: camera:x is halfway from 0 to 1 over rows 0 to 8,
  // so 0.5; flash has its key there, 5; absent has no keys and gives 0.
  EXPECT_EQ(values[0], (std::vector<float>{0.5f, 5.0f, 0.0f}));
  EXPECT_EQ(values[0], values[1]);
}

TEST_F(sync_loading_test, a_damaged_file_is_named_and_a_reload_keeps_the_last_good_keys) {
  std::filesystem::create_directories("data/sync");
  write_file("data/sync/demo_camera-3Ax.track", as_text(camera));
  // The length is given because the zero bytes would end the string early. The file says one key
  // and has none.
  write_file("data/sync/demo_flash.track", std::string("\x01\x00\x00\x00", 4));
  demo_filesystem fs;
  ASSERT_TRUE(fs.open_loose_files());
  sync_tracks tracks;
  std::vector<std::string> lines = load(tracks, fs, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "damaged: Sync track \"flash\": \"data/sync/demo_flash.track\" is damaged: the file announces 1 keys "
            "but is 4 bytes long (4 + 9 bytes per key expected)");
  EXPECT_EQ(lines[1], "Sync track \"absent\": no file \"data/sync/demo_absent.track\", the track has no keys");
  EXPECT_EQ(tracks.size(), 3u) << "every track is read, and named, after a damaged one";
  EXPECT_TRUE(tracks.at(1).keys().empty());

  // Two bytes are too few for a count, so the reload fails and the two keys read before stay in
  // use.
  write_file("data/sync/demo_camera-3Ax.track", "xx");
  lines.clear();
  EXPECT_FALSE(tracks.reload(0, fs, [&](const std::string& line) { lines.push_back(line); }));
  EXPECT_EQ(tracks.at(0).keys().size(), 2u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("demo_camera-3Ax.track\" is damaged"), std::string::npos);
}

// Something other than a regular file at a track's name is not read (a
// FIFO would block the open) and is named for what it is.
TEST_F(sync_loading_test, a_folder_or_a_fifo_at_a_tracks_file_name_is_named_as_such) {
  // Makes the parent folders too, which `mkfifo` below needs; the last part of the path becomes a
  // folder where a file is expected.
  std::filesystem::create_directories("data/sync/demo_camera-3Ax.track");
  ASSERT_EQ(mkfifo("data/sync/demo_flash.track", 0600), 0);
  demo_filesystem fs;
  ASSERT_TRUE(fs.open_loose_files());
  sync_tracks tracks;
  // The default expectation holds: neither entry counts as damage, so `load` returns true and the
  // tracks have no keys.
  const std::vector<std::string> lines = load(tracks, fs);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Sync track \"camera:x\": \"data/sync/demo_camera-3Ax.track\" is a folder, not a regular file, "
                       "the track has no keys",
                       "Sync track \"flash\": \"data/sync/demo_flash.track\" is a FIFO, not a regular file, the "
                       "track has no keys",
                       "Sync track \"absent\": no file \"data/sync/demo_absent.track\", the track has no keys"}));
  EXPECT_TRUE(tracks.at(0).keys().empty());
  EXPECT_TRUE(tracks.at(1).keys().empty());
}

}  // namespace
