// The Windows programs under Wine against the Linux ones: the same archive
// from both packers, the showcase with the same standard output (times
// aside, each CR LF read as LF) and its music reaching SDL's disk driver,
// pictures of two of its scenes, and the help listing watch and capture
// like every other command. Skipped unless KESTRUNE_E2E_PLAYER names a Windows
// player.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "e2e/e2e_support.h"

using namespace e2e;

namespace {

const fs::path showcase = fs::path(KESTRUNE_SOURCE_DIR) / "examples/showcase";

fs::path windows_tool(const char* name) {
  return fs::path(player_command().back()).parent_path() / name;
}

std::vector<std::string> wine_command(const fs::path& program) {
  std::vector<std::string> command = player_command();
  command.back() = program.string();
  return command;
}

std::string shell_words(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += "'" + word + "' ";
  return line;
}

class windows_programs : public testing::Test {
protected:
  void SetUp() override {
    if (!windows_player()) GTEST_SKIP() << "no Windows player named in KESTRUNE_E2E_PLAYER";
  }
};

struct showcase_run {
  std::string output;
  std::string raw_output;
  rect area;
  bool audible = false;
  std::vector<rgb> scene_centres;
};

// Plays the packed showcase in `folder` to its end; with `shots_to` set, a
// PNG of the screen is saved there two seconds into the logo and the
// kaleidoscope scenes.
showcase_run play_showcase(const temp_folder& folder, const std::vector<std::string>& command,
                           const fs::path& shots_to) {
  showcase_run result;
  private_display display(1920, 1080);
  if (!display.ok()) return result;
  const fs::path capture = folder.path() / "music.raw";
  player_process player(folder.path(), display.name(),
                        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()}, {},
                        command);
  const std::string window = wait_for_window(display.name(), "^Kestrune Demo Engine", 60);
  if (!window.empty()) result.area = window_geometry(display.name(), window);
  for (const char* scene : {"logo", "kaleidoscope"}) {
    if (!player.wait_for_line(std::string("- adding effect: ") + scene, 90)) break;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const screenshot shot = take_screenshot(display);
    result.scene_centres.push_back(
        shot.at(result.area.x + result.area.width / 2, result.area.y + result.area.height / 2));
    if (!shots_to.empty()) {
      fs::create_directories(shots_to);
      run("xwd -display " + display.name() + " -root -silent | convert xwd:- png:'" +
          (shots_to / (std::string(scene) + ".png")).string() + "'");
    }
  }
  player.wait_exit(120);
  result.output = player.stdout_text();
  result.raw_output = player.raw_stdout();
  result.audible = has_sound(captured_samples(capture));
  return result;
}

// Runs `tool create archive folder`; its exit status, -1 when it did not
// say.
int pack(const std::vector<std::string>& tool, const fs::path& archive, const fs::path& folder) {
  const std::string status = run(shell_words(tool) + "create '" + archive.string() + "' '" +
                                 folder.string() + "' >/dev/null 2>&1; echo $?");
  return status.empty() ? -1 : std::atoi(status.c_str());
}

// The help's paragraph of `command`: its name alone on a line, up to the
// next empty line.
std::string help_of(const std::string& help, const std::string& command) {
  const std::size_t start = help.find("\n" + command + "\n");
  if (start == std::string::npos) return "";
  return help.substr(start + 1, help.find("\n\n", start + 1) - start - 1);
}

}  // namespace

TEST_F(windows_programs, the_packer_writes_the_same_bytes_as_on_linux) {
  temp_folder out("pack");
  const fs::path linux_archive = out.path() / "linux.dat";
  const fs::path windows_archive = out.path() / "windows.dat";
  run("'" + (fs::path(KESTRUNE_BINARY_DIR) / "kestrune-pack").string() + "' create '" +
      linux_archive.string() + "' '" + showcase.string() + "' >/dev/null 2>&1");
  run(shell_words(wine_command(windows_tool("kestrune-pack.exe"))) + "create '" +
      windows_archive.string() + "' '" + showcase.string() + "' >/dev/null 2>&1");
  const std::vector<std::uint8_t> expected = bytes_of(linux_archive);
  ASSERT_GT(expected.size(), 1000u);
  EXPECT_TRUE(bytes_of(windows_archive) == expected)
      << "the Windows archive differs: " << fs::file_size(windows_archive) << " bytes against "
      << expected.size();
}

TEST_F(windows_programs, the_showcase_plays_as_on_linux_with_its_music) {
  temp_folder stage("stage");
  fs::copy(showcase / "data", stage.path() / "data", fs::copy_options::recursive);
  temp_folder linux_folder("showcase-linux");
  temp_folder windows_folder("showcase-windows");
  run("'" + (fs::path(KESTRUNE_BINARY_DIR) / "kestrune-pack").string() + "' create '" +
      (linux_folder.path() / "demo.dat").string() + "' '" + stage.path().string() + "' >/dev/null");
  ASSERT_TRUE(fs::exists(linux_folder.path() / "demo.dat"));
  fs::copy_file(linux_folder.path() / "demo.dat", windows_folder.path() / "demo.dat");

  const showcase_run on_linux =
      play_showcase(linux_folder, {(fs::path(KESTRUNE_BINARY_DIR) / "kestrune").string()}, {});
  const fs::path shots = fs::path(player_command().back()).parent_path() / "showcase-screenshots";
  const showcase_run on_windows = play_showcase(windows_folder, player_command(), shots);

  ASSERT_NE(on_linux.output.find("<eod>"), std::string::npos) << on_linux.output;
  EXPECT_EQ(without_times(on_windows.output), without_times(on_linux.output));
  EXPECT_NE(on_windows.raw_output.find("<eod>\r\n"), std::string::npos)
      << "the Windows player writes text mode line ends";
  EXPECT_EQ(on_windows.area.width, 1280);
  EXPECT_EQ(on_windows.area.height, 720);
  EXPECT_TRUE(on_linux.audible);
  EXPECT_TRUE(on_windows.audible) << "the music reached the disk driver";

  ASSERT_EQ(on_windows.scene_centres.size(), 2u);
  for (const rgb& centre : on_windows.scene_centres) {
    EXPECT_FALSE(near(centre, {0, 0, 0}, 8)) << "a scene shows something at its centre";
  }
  EXPECT_FALSE(near(on_windows.scene_centres[0], on_windows.scene_centres[1], 8))
      << "the two scenes differ";
  for (const char* scene : {"logo.png", "kaleidoscope.png"}) {
    EXPECT_TRUE(fs::exists(shots / scene)) << shots / scene;
  }
}

TEST_F(windows_programs, the_packer_replaces_an_existing_archive_as_on_linux) {
  // A larger archive is already there, beside the folder or inside it
  // (where the packer must leave it out of the new one); both packers
  // replace it with the same bytes and leave nothing else behind.
  const std::vector<std::string> linux_tool{
      (fs::path(KESTRUNE_BINARY_DIR) / "kestrune-pack").string()};
  const std::vector<std::string> windows_tool_words = wine_command(windows_tool("kestrune-pack.exe"));
  for (const char* archive_name : {"demo.dat", "demo/demo.dat"}) {
    std::vector<std::uint8_t> written[2];
    for (int side = 0; side < 2; ++side) {
      const std::vector<std::string>& tool = side == 0 ? linux_tool : windows_tool_words;
      temp_folder out(side == 0 ? "repack-linux" : "repack-windows");
      out.write("demo/data/scene.fs", "#version 420 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
      out.write("demo/data/demo.json", "{ \"flow\": [] }\n");
      const fs::path archive = out.path() / archive_name;
      ASSERT_EQ(pack(tool, archive, showcase), 0) << archive_name;
      const std::uintmax_t old_size = fs::file_size(archive);

      EXPECT_EQ(pack(tool, archive, out.path() / "demo"), 0) << archive_name;
      written[side] = bytes_of(archive);
      EXPECT_LT(written[side].size(), old_size) << archive_name;
      for (const auto& entry : fs::recursive_directory_iterator(out.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos)
            << entry.path();
      }
    }
    ASSERT_FALSE(written[0].empty()) << archive_name;
    EXPECT_TRUE(written[1] == written[0])
        << archive_name << ": " << written[1].size() << " bytes on Windows against "
        << written[0].size() << " on Linux";
  }
}

TEST_F(windows_programs, help_lists_watch_and_capture_like_any_other_command) {
  temp_folder folder("help");
  // The run's own display, if any: no window is needed, but a Wine program
  // started without one leaves Wine's desktop without a screen.
  const char* run_display = std::getenv("DISPLAY");
  const std::string display = run_display != nullptr ? run_display : "";
  player_process helped(folder.path(), display, {}, {"--help"});
  ASSERT_TRUE(helped.wait_exit(60));
  EXPECT_EQ(helped.exit_status(), 0);
  const std::string help = helped.stdout_text();
  const std::string watch = help_of(help, "watch");
  EXPECT_NE(watch.find("reload every file"), std::string::npos) << help;
  const std::string capture = help_of(help, "capture");
  EXPECT_NE(capture.find("video"), std::string::npos) << help;
  for (const std::string& paragraph : {watch, capture}) {
    EXPECT_EQ(paragraph.find("not in this build"), std::string::npos) << paragraph;
  }

  player_process options(folder.path(), display, {}, {"capture", "--help"});
  ASSERT_TRUE(options.wait_exit(60));
  EXPECT_EQ(options.exit_status(), 0);
  for (const char* option : {"--output", "--fps", "--size", "--from", "--to", "--crf", "--script-timeout"}) {
    EXPECT_NE(options.stdout_text().find(option), std::string::npos) << option << "\n" << options.stdout_text();
  }
}
