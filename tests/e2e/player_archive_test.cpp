// The same demo played from loose files and from an archive written by our
// own writer: the same output and the same pictures, with the music (MP3 in
// an archive) reaching the device in both.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"
#include "resources/archive_writer.h"

using namespace e2e;

namespace {

// Runs the player as a separate process on a private X display and judges it from outside, by its
// output, exit status, pixels and sound. The first test calls play() on a loose folder and then on
// an archive packed from that same folder, and compares the two results. The other tests start the
// player themselves with SDL's dummy audio driver and read the whole output after it has exited.
struct played {
  std::string output;
  rgb first;
  rgb second;
  std::uintmax_t captured_bytes = 0;
  bool audible = false;
};

// Follows the player by the lines it prints, so the folder must hold a demo whose item named first
// shows red and is followed by a blue one.
played play(const private_display& display, const temp_folder& folder) {
  played result;
  const fs::path capture = folder.path() / "capture.raw";
  // SDL's disk driver writes the samples to a file in place of a sound device, so the test can
  // examine what would have been heard.
  player_process player(folder.path(), display.name(),
                        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()});
  const std::string window = wait_for_window(display.name(), "^Kestrune Demo Engine", 30);
  const rect area = window_geometry(display.name(), window);
  // Each scene lasts three seconds: time enough to see it on a busy machine.
  const auto centre = [&](rgb expected) {
    // The window's origin is added because the colour is read at a place on the display: a 120x90
    // window is sampled 60 right of and 45 below its corner. The limit of 2.5 stays under the
    // scene's 3 seconds.
    return wait_for_colour(display, area.x + area.width / 2, area.y + area.height / 2, expected,
                           2.5);
  };
  if (player.wait_for_line("- adding effect: first", 30)) result.first = centre({255, 0, 0});
  // The second scene starts when the first ends, so the removal of first is the cue to look for
  // blue.
  if (player.wait_for_line("- removing effect: first", 30)) result.second = centre({0, 0, 255});
  player.wait_exit(30);
  result.output = player.stdout_text();
  // The capture is read only after the exit, when the player can add nothing more to it.
  result.audible = has_sound(captured_samples(capture));
  return result;
}


}  // namespace

TEST(player_archive, an_archive_plays_exactly_like_its_loose_files) {
  private_display display(320, 240);
  ASSERT_TRUE(display.ok());
  temp_folder loose("loose");
  write_shaders(loose);
  write_solid_shader(loose, "data/red.fs", 1, 0, 0);
  ASSERT_TRUE(write_tone(loose, "data/tone.wav", 4, 440));
  // The shell reaches echo only if lame succeeded, so the text ok stands for its exit status.
  ASSERT_EQ(run("lame --quiet -b 64 '" + (loose.path() / "data/tone.wav").string() + "' '" +
                (loose.path() / "data/tone.mp3").string() + "' && echo ok"),
            "ok\n");
  // With the WAV gone, the MP3 is the only tone that either run can play, and the archive does not
  // pick up the WAV.
  fs::remove(loose.path() / "data/tone.wav");
  loose.write("data/demo.json", R"({
  'configuration': { 'nativeScreen': false, 'windowed': true, 'width': 120, 'height': 90,
                     'defaultMusic': 'tone', 'onLoadSrc': 'data/load.js' },
  'assets': { 'music': [ { 'ref': 'tone', 'path': 'data/tone.mp3' } ] },
  'flow': [
)" + single_shader_entry("first", 0, 3, "data/red.fs") + ",\n" +
                                     geometry_entry("second", 3, 6, 0, 0, 1) + "\n  ]\n}\n");
  // The script joins two strings, so finding the whole sentence in the output shows that it was
  // run, not merely read.
  loose.write("data/load.js", "print('loaded from ' + 'the demo');\n");

  const played from_files = play(display, loose);

  // Every loose file goes into the archive under its relative name; the
  // archive's folder holds nothing else.
  std::vector<archive_source> entries;
  // Walking only the data folder keeps capture.raw, which the first run left beside it, out of the
  // archive.
  for (const auto& entry : fs::recursive_directory_iterator(loose.path() / "data")) {
    if (!entry.is_regular_file()) continue;
    entries.push_back({fs::relative(entry.path(), loose.path()).generic_string(),
                       bytes_of(entry.path())});
  }
  temp_folder packed("packed");
  std::string error;
  ASSERT_TRUE(write_archive((packed.path() / "demo.dat").string(), entries, error)) << error;
  const played from_archive = play(display, packed);

  EXPECT_NE(from_files.output.find("Scripting Engine: loaded from the demo\n"), std::string::npos)
      << from_files.output;
  EXPECT_NE(from_files.output.find("- removing effect: second"), std::string::npos)
      << from_files.output;
  // Lines such as the one for an added effect end with the clock time, which differs from run to
  // run.
  EXPECT_EQ(without_times(from_archive.output), without_times(from_files.output));
  EXPECT_TRUE(near(from_files.first, {255, 0, 0}));
  EXPECT_TRUE(near(from_files.second, {0, 0, 255}));
  EXPECT_TRUE(near(from_archive.first, {255, 0, 0}));
  EXPECT_TRUE(near(from_archive.second, {0, 0, 255}));
  EXPECT_TRUE(from_files.audible);
  EXPECT_TRUE(from_archive.audible);
}

TEST(player_archive, a_foreign_demo_dat_is_reported_and_the_loose_files_play) {
  private_display display(320, 240);
  ASSERT_TRUE(display.ok());
  temp_folder folder("foreign");
  write_shaders(folder);
  write_solid_shader(folder, "data/red.fs", 1, 0, 0);
  ASSERT_TRUE(write_tone(folder, "data/tone.wav", 1, 440));
  // The space after \x04 also ends the hex escape, which would otherwise take in any hex digit
  // that followed.
  folder.write("demo.dat", "PK\x03\x04 this is some other archive");
  folder.write("data/demo.json",
               R"({ "configuration": { "nativeScreen": false, "windowed": true, "width": 120,
                    "height": 90, "defaultMusic": "tone" },
                    "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ] },
                    "flow": [ )" +
                   single_shader_entry("first", 0, 0.5, "data/red.fs") + " ] }");
  player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(player.wait_exit(30));
  EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
  const std::string out = player.stdout_text();
  // rfind with position 0 can match only at the very start, so this checks a prefix: the complaint
  // about demo.dat comes before the script engine's first line.
  EXPECT_EQ(out.rfind("Kestrune Demo Engine - v3.1\n"
                      "----===== DEMO FILE SYSTEM (open)=====----- \n"
                      "\nERROR: demo.dat doesn't look valid!\n"
                      "Scripting Engine: 'print' function added\n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("- removing effect: first; start=0; end=0.5\n"), std::string::npos) << out;
}

// The demo `make play` shows: packed like play-showcase packs it, every
// scene loads up front without a shader or script error, in its 1280x720
// window; ESC ends it early.
TEST(player_archive, the_packed_showcase_loads_every_scene_and_plays) {
  private_display display(1440, 900);
  ASSERT_TRUE(display.ok());
  const fs::path showcase = fs::path(KESTRUNE_SOURCE_DIR) / "examples/showcase";
  std::vector<archive_source> entries;
  for (const auto& entry : fs::recursive_directory_iterator(showcase / "data")) {
    if (!entry.is_regular_file()) continue;
    // Names are taken relative to the showcase folder, not to data, so each one keeps its leading
    // data/ as the paths in the output do.
    entries.push_back({fs::relative(entry.path(), showcase).generic_string(), bytes_of(entry.path())});
  }
  temp_folder packed("showcase");
  std::string error;
  ASSERT_TRUE(write_archive((packed.path() / "demo.dat").string(), entries, error)) << error;

  player_process player(packed.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
  const std::string window = wait_for_window(display.name(), "^Kestrune Demo Engine", 60);
  ASSERT_FALSE(window.empty()) << player.stdout_text();
  ASSERT_TRUE(player.wait_for_line("- adding effect: aurora", 60)) << player.stdout_text();
  const rect area = window_geometry(display.name(), window);
  EXPECT_EQ(area.width, 1280);
  EXPECT_EQ(area.height, 720);
  press_key(display.name(), window, "Escape");
  ASSERT_TRUE(player.wait_exit(60));
  EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();

  const std::string out = player.stdout_text();
  // Two searches are needed, because ERROR does not contain ERR: with its colon.
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_EQ(out.find("ERR:"), std::string::npos) << out;
  for (const char* line : {"Demo Flow parsed successfully [ ITEMS = 7; EXPECTED demo time = 47s ]\n",
                           "Scripting Engine: Kestrune showcase: 7 scenes in 47 seconds\n",
                           "- loading default music: theme\n",
                           "- loading texture: data/textures/logo.png\n",
                           "Scripting Engine: aurora ready\n",
                           "Scripting Engine: kaleidoscope: two layers ready\n",
                           "Scripting Engine: Kestrune showcase: playback starts\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  }
  const std::string end = "----===== DEMO FILE SYSTEM (close)=====----- \n<eod>\n";
  // The smaller of the two sizes keeps the start from wrapping below zero: with 10 characters of
  // output it is 10 - 10 = 0, and the comparison fails with a readable difference.
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), end.size())), end);
}
