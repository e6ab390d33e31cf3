// One rule for the "sync" block in `kestrune check`, `kestrune capture`
// and the player: what check calls an error stops the other two with the
// same line (capture with status 1, the player as it stops for a broken
// description), and what check warns about plays on, with its line on
// standard output. A table of sync blocks and track files goes through all
// three real programs.

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"
#include "sync/track_file.h"

namespace {

namespace fs = std::filesystem;

// File contents that are made as something other than a file.
const std::string folder_here = "@folder";
const std::string fifo_here = "@fifo";

// Where the track "fade" is looked up when "path" is "data/sync/d": the path, '_', the name and
// ".track".
const std::string fade_file = "data/sync/d_fade.track";

// A track with a single key at row 0, which makes it constant.
std::string track_bytes(float value) {
  const std::vector<std::uint8_t> bytes = encode_track_file({{0, value, 0}});
  return std::string(bytes.begin(), bytes.end());
}

// One row of the table. `error` decides the exit status, the stream on which `line` is expected
// and whether a video may exist, so a new case has to set it to match both messages.
struct sync_case {
  const char* name;
  std::string block;                          // the value of "sync"
  std::map<std::string, std::string> files;   // track files and what stands in their place
  std::string check_says;                     // a line of check's report, after its place
  bool error;                                 // else a warning, or nothing at all
  std::string line;                           // the players' line; empty when none
};

// googletest finds this overload by the argument's type and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const sync_case& c, std::ostream* out) { *out << c.name; }

// The shared end of the rate messages. It has to stay above sync_cases, as do the other strings
// the table uses: globals in one source file are initialised in the order they are defined.
const std::string rate_rule =
    ": rows per second must be finite and above 0, and so must the seconds a row lasts (1 / rows per second)";

// The rates fail in opposite directions. 1e200 / 60 * 1e200 overflows a double to infinity, while
// 1e-320 is finite and positive but its inverse, the seconds per row, is infinite. The damaged
// file announces 2 keys, which needs 4 + 2 * 9 = 22 bytes, but stops after the 4 bytes of the
// count; its length is passed explicitly because those bytes include zeros. The first entry must
// stay an error, since the error box test uses it by index.
const sync_case sync_cases[] = {
    {"bpm_of_zero",
     R"({ "bpm": 0, "rowsPerBeat": 4, "path": "data/sync/d", "tracks": ["fade"] })",
     {{fade_file, track_bytes(1.0f)}},
     "error: sync.bpm: \"bpm\" must be a positive number",
     true,
     "Sync: \"bpm\" must be a positive number at sync.bpm"},
    {"infinite_rows_per_second",
     R"({ "bpm": 1e200, "rowsPerBeat": 1e200, "path": "data/sync/d", "tracks": ["fade"] })",
     {{fade_file, track_bytes(1.0f)}},
     "error: sync: \"bpm\" / 60 x \"rowsPerBeat\" is inf" + rate_rule,
     true,
     "Sync: \"bpm\" / 60 x \"rowsPerBeat\" is inf" + rate_rule + " at sync"},
    {"a_row_that_lasts_for_ever",
     R"({ "rowsPerSecond": 1e-320, "path": "data/sync/d", "tracks": ["fade"] })",
     {{fade_file, track_bytes(1.0f)}},
     "error: sync.rowsPerSecond: \"rowsPerSecond\" is 9.99989e-321" + rate_rule,
     true,
     "Sync: \"rowsPerSecond\" is 9.99989e-321" + rate_rule + " at sync.rowsPerSecond"},
    {"a_track_named_like_a_uniform_the_player_sets",
     R"({ "rowsPerSecond": 8, "path": "data/sync/d", "tracks": ["fade", "iTime"] })",
     {{fade_file, track_bytes(1.0f)}, {"data/sync/d_iTime.track", track_bytes(0.5f)}},
     "error: sync.tracks[1]: track \"iTime\" is \"iTime\" in shaders, a uniform the player sets itself",
     true,
     "Sync: track \"iTime\" is \"iTime\" in shaders, a uniform the player sets itself at sync.tracks[1]"},
    {"a_nul_in_a_track_name",
     R"({ "rowsPerSecond": 8, "path": "data/sync/d", "tracks": ["fa\u0000de"] })",
     {{fade_file, track_bytes(1.0f)}},
     "error: sync.tracks[0]: a track name must not contain a NUL character",
     true,
     "Sync: a track name must not contain a NUL character at sync.tracks[0]"},
    {"a_damaged_track_file",
     R"({ "rowsPerSecond": 8, "path": "data/sync/d", "tracks": ["fade"] })",
     {{fade_file, std::string("\x02\0\0\0", 4)}},
     "error: damaged sync track: the file announces 2 keys but is 4 bytes long (4 + 9 bytes per key expected)",
     true,
     "Sync track \"fade\": \"data/sync/d_fade.track\" is damaged: the file announces 2 keys but is 4 bytes long "
     "(4 + 9 bytes per key expected)"},
    {"a_missing_track_file",
     R"({ "rowsPerSecond": 8, "path": "data/sync/d", "tracks": ["fade"] })",
     {},
     "warning: sync.tracks[0]: \"data/sync/d_fade.track\" does not exist; the track has no keys and its value is 0",
     false,
     "Sync track \"fade\": no file \"data/sync/d_fade.track\", the track has no keys"},
    {"a_folder_at_the_track_files_name",
     R"({ "rowsPerSecond": 8, "path": "data/sync/d", "tracks": ["fade"] })",
     {{fade_file, folder_here}},
     "warning: sync.tracks[0]: \"data/sync/d_fade.track\" is a folder, not a regular file; the track has no keys "
     "and its value is 0",
     false,
     "Sync track \"fade\": \"data/sync/d_fade.track\" is a folder, not a regular file, the track has no keys"},
    {"a_fifo_at_the_track_files_name",
     R"({ "rowsPerSecond": 8, "path": "data/sync/d", "tracks": ["fade"] })",
     {{fade_file, fifo_here}},
     "warning: sync.tracks[0]: \"data/sync/d_fade.track\" is a FIFO, not a regular file; the track has no keys "
     "and its value is 0",
     false,
     "Sync track \"fade\": \"data/sync/d_fade.track\" is a FIFO, not a regular file, the track has no keys"},
    {"a_track_no_shader_can_declare",
     R"({ "rowsPerSecond": 8, "path": "data/sync/d", "tracks": ["fade", "3d"] })",
     {{fade_file, track_bytes(1.0f)}, {"data/sync/d_3d.track", track_bytes(0.5f)}},
     "warning: sync.tracks[1]: track \"3d\" is \"3d\" in shaders, which no shader can declare: a GLSL name cannot "
     "start with a digit",
     false,
     ""},
};

class sync_rules : public testing::TestWithParam<sync_case> {
protected:
  // Runs once for the table's instantiation and once for the plain TEST_F tests, which googletest
  // treats as separate suites.
  static void SetUpTestSuite() { display_ = std::make_unique<e2e::private_display>(320, 240); }
  static void TearDownTestSuite() { display_.reset(); }

  // Writes what all the demos share. write_demo() adds the description and the tracks later, so a
  // test can replace the shader in between.
  void SetUp() override {
    ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
    e2e::write_shaders(folder);
    ASSERT_TRUE(e2e::write_tone(folder, "data/tone.wav", 1, 440));
    folder.write("data/fade.fs", "#version 420 core\nuniform float fade;\nout vec4 outColor;\n"
                                 "void main() { outColor = vec4(fade, 0.0, 0.0, 1.0); }\n");
  }

  // Puts the case's block unchanged into the description as the value of "sync", then creates its
  // files. The block must therefore be valid JSON by itself.
  void write_demo(const sync_case& c) {
    folder.write("data/demo.json",
                 "{ \"configuration\": { \"nativeScreen\": false, \"windowed\": true, \"width\": 64, \"height\": 48,\n"
                 "                     \"defaultMusic\": \"tone\" },\n"
                 "  \"assets\": { \"music\": [ { \"ref\": \"tone\", \"path\": \"data/tone.wav\" } ] },\n"
                 "  \"sync\": " + c.block + ",\n" +
                 "  \"flow\": [ " + e2e::single_shader_entry("fade", 0, 1, "data/fade.fs") + " ] }\n");
    for (const auto& [name, content] : c.files) {
      const fs::path path = folder.path() / name;
      // Neither mkfifo nor a single directory entry can be made without its parent, so the parent
      // comes first for every kind of entry.
      fs::create_directories(path.parent_path());
      if (content == folder_here) {
        fs::create_directories(path);
      } else if (content == fifo_here) {
        // Opening a FIFO to read blocks until something writes to it, and nothing does here. A
        // program that opened it that way would hang and fail its wait_exit().
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      } else {
        folder.write(name, content);
      }
    }
  }

  static std::unique_ptr<e2e::private_display> display_;
  // Not static: every test gets a new fixture object and with it a fresh folder, so no track file
  // is left over from the case before.
  e2e::temp_folder folder{"sync-rules"};
};

std::unique_ptr<e2e::private_display> sync_rules::display_;

// True if some line of the text ends with `end`. The place that check prints before its message
// can so be ignored.
bool has_line_ending_with(const std::string& text, const std::string& end) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find('\n', start);
    // The last line counts even without a newline.
    if (stop == std::string::npos) stop = text.size();
    const std::string line = text.substr(start, stop - start);
    // The size is compared first because the subtraction is unsigned and would wrap for a line
    // shorter than `end`.
    if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) return true;
    start = stop + 1;
  }
  return false;
}

TEST_P(sync_rules, check_capture_and_the_player_agree) {
  const sync_case& c = GetParam();
  write_demo(c);

  e2e::player_process check(folder.path(), display_->name(), {}, {"check"});
  ASSERT_TRUE(check.wait_exit(60));
  // Warnings do not change the status; only an error makes it 1.
  EXPECT_EQ(check.exit_status(), c.error ? 1 : 0) << check.stdout_text();
  // The leading ": " ties the match to the start of the message, right after the place.
  EXPECT_TRUE(has_line_ending_with(check.stdout_text(), ": " + c.check_says)) << check.stdout_text();

  const fs::path video = folder.path() / "out.mp4";
  // Half a second is enough, as the sync block is judged while the demo loads.
  e2e::player_process capture(folder.path(), display_->name(), {"SDL_AUDIODRIVER=dummy"},
                              {"capture", "-o", video.string(), "--fps", "4", "--to", "0.5"});
  ASSERT_TRUE(capture.wait_exit(120));
  if (c.error) {
    EXPECT_EQ(capture.exit_status(), 1);
    // The two lines are searched as one string, so the reason must come directly before capture's
    // own closing line.
    EXPECT_NE(capture.stderr_text().find(c.line + "\nkestrune capture: the demo could not be loaded\n"),
              std::string::npos)
        << capture.stderr_text();
    // An error has to stop capture before it creates its output.
    EXPECT_FALSE(fs::exists(video));
  } else {
    EXPECT_EQ(capture.exit_status(), 0) << capture.stderr_text();
    if (!c.line.empty()) {
      EXPECT_NE(capture.stdout_text().find(c.line + "\n"), std::string::npos) << capture.stdout_text();
    }
    // A warning belongs on standard output, so nothing about sync may show up here.
    EXPECT_EQ(capture.stderr_text().find("Sync"), std::string::npos) << capture.stderr_text();
  }

  // Without a display the player's error box is its line on standard
  // error; a demo the sync block lets through gets as far as the window.
  if (e2e::windows_player()) return;
  // With an empty display name and an empty WAYLAND_DISPLAY no window can open, which lets the run
  // end by itself in both kinds of case.
  e2e::player_process player(folder.path(), "", {"SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY="});
  ASSERT_TRUE(player.wait_exit(60));
  EXPECT_EQ(player.exit_status(), 0);
  const std::string out = player.stdout_text();
  // Six is the length of "<eod>\n". With shorter output size() - 6 would wrap around and substr
  // would throw instead of reporting a failure.
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out.substr(out.size() - 6), "<eod>\n") << out;
  if (c.error) {
    // The whole of standard error is compared: the player may say nothing else, and in particular
    // must not have got as far as glfwInit.
    EXPECT_EQ(player.stderr_text(), c.line + "\n");
    EXPECT_EQ(out.find("- loading default music"), std::string::npos) << "the demo went on: " << out;
  } else {
    // Here the failed window is the proof of success, because it shows that the sync block did not
    // stop the player earlier.
    EXPECT_NE(player.stderr_text().find("glfwInit failed!\n"), std::string::npos) << player.stderr_text();
    if (!c.line.empty()) {
      EXPECT_NE(out.find(c.line + "\n"), std::string::npos) << out;
    }
  }
}

// The name function makes each case's name part of its test's name, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(sync_blocks, sync_rules, testing::ValuesIn(sync_cases),
                         [](const testing::TestParamInfo<sync_case>& info) { return std::string(info.param.name); });

// With a display the player's stop is the error box of a broken
// description: no window of its own, the box, and after OK the end.
TEST_F(sync_rules, the_player_shows_an_error_in_its_error_box_and_opens_no_window) {
  // A TEST_F has no parameter and must not call GetParam(), so the case is taken from the table
  // directly.
  write_demo(sync_cases[0]);
  e2e::player_process player(folder.path(), display_->name(), {"SDL_AUDIODRIVER=dummy"});
  const std::string box = e2e::wait_for_window(display_->name(), "^Error$", 30);
  ASSERT_FALSE(box.empty()) << player.stdout_text() << player.stderr_text();
  // Checked while the box is still open, when the player is known to be running and waiting for
  // OK.
  EXPECT_TRUE(e2e::find_window(display_->name(), "^Kestrune Demo Engine").empty());
  ASSERT_TRUE(e2e::click_ok(display_->name(), box));
  ASSERT_TRUE(player.wait_exit(20));
  EXPECT_EQ(player.exit_status(), 0);
  const std::string out = player.stdout_text();
  EXPECT_EQ(out.substr(out.size() - 6), "<eod>\n") << out;
  if (!e2e::windows_player()) {
    EXPECT_NE(player.stderr_text().find(sync_cases[0].line + "\n"), std::string::npos) << player.stderr_text();
  }
}

// The GLSL name takes one '_' per character: "café" is "caf_", which the
// shader declares and capture shows.
TEST_F(sync_rules, a_track_name_outside_ascii_reaches_the_uniform_named_per_character) {
  // Replaces the shader from SetUp(). Blue is always 0, since gl_FragCoord.x is never negative.
  folder.write("data/fade.fs", "#version 420 core\nuniform float caf_;\nout vec4 outColor;\n"
                               "void main() { outColor = vec4(caf_, 0.0, min(gl_FragCoord.x, 0.0), 1.0); }\n");
  // "é" is one character but two bytes in UTF-8, C3 and A9. The file name escapes each byte,
  // giving caf-C3-A9, while the uniform has a single '_'. The last three fields are not used in
  // this test.
  write_demo({"café", R"({ "rowsPerSecond": 8, "path": "data/sync/d", "tracks": ["café"] })",
              {{"data/sync/d_caf-C3-A9.track", track_bytes(0.8f)}}, "", false, ""});

  e2e::player_process check(folder.path(), display_->name(), {}, {"check"});
  ASSERT_TRUE(check.wait_exit(60));
  // The exact text also rules out a warning, so check must have found the track file under its
  // escaped name.
  EXPECT_EQ(check.stdout_text(), "0 errors, 0 warnings\n");

  const fs::path video = folder.path() / "cafe.mp4";
  e2e::player_process capture(folder.path(), display_->name(), {"SDL_AUDIODRIVER=dummy"},
                              {"capture", "-o", video.string(), "--fps", "4", "--to", "0.5"});
  ASSERT_TRUE(capture.wait_exit(120));
  ASSERT_EQ(capture.exit_status(), 0) << capture.stderr_text();
  const capture_test::decoded_media media = capture_test::decode_media(video.string());
  ASSERT_TRUE(media.ok);
  ASSERT_FALSE(media.frames.empty());
  // 0.8 * 255 is 204, read at the centre of the 64 x 48 picture. A uniform that was not set would
  // leave red at 0.
  EXPECT_NEAR(media.pixel(0, 32, 24).r, 204, 8);
}

}  // namespace
