// The command line of the real program: a demo played from a folder named on
// the command line is the same as played from that folder as the working
// folder, and every usage error is one line, a hint and status 2.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"
#include "resources/archive_writer.h"

using namespace e2e;

namespace {

// MP3 music, the one kind an archive may carry.
bool write_short_demo(const temp_folder& folder) {
  write_shaders(folder);
  write_solid_shader(folder, "data/red.fs", 1, 0, 0);
  const fs::path wav = folder.path() / "tone.wav";
  if (!write_tone(folder, "tone.wav", 1, 440)) return false;
  const bool encoded = run("lame --quiet -b 64 '" + wav.string() + "' '" +
                           (folder.path() / "data/tone.mp3").string() + "' && echo ok") == "ok\n";
  fs::remove(wav);
  folder.write("data/demo.json",
               R"({ "configuration": { "nativeScreen": false, "windowed": true, "width": 80,
                    "height": 60, "defaultMusic": "tone", "onLoadSrc": "data/load.js" },
                    "assets": { "music": [ { "ref": "tone", "path": "data/tone.mp3" } ] },
                    "flow": [ )" +
                   single_shader_entry("only", 0, 0.3, "data/red.fs") + " ] }");
  folder.write("data/load.js", "print('loaded');\n");
  return encoded;
}

struct finished_run {
  int status = -1;
  std::string out;
  std::string err;
};

finished_run run_player(const private_display& display, const fs::path& work_dir,
                        const std::vector<std::string>& args) {
  player_process player(work_dir, display.name(), {"SDL_AUDIODRIVER=dummy"}, args);
  finished_run result;
  if (!player.wait_exit(60)) return result;
  result.status = player.exit_status();
  result.out = player.stdout_text();
  result.err = player.stderr_text();
  return result;
}

TEST(command_line, a_folder_argument_plays_as_if_it_were_the_working_folder) {
  private_display display(320, 240);
  ASSERT_TRUE(display.ok());
  temp_folder loose("cli-loose");
  ASSERT_TRUE(write_short_demo(loose));
  // The archive holds the same files; the folder has nothing else.
  temp_folder packed("cli-packed");
  std::vector<archive_source> entries;
  for (const auto& entry : fs::recursive_directory_iterator(loose.path() / "data")) {
    if (entry.is_regular_file()) {
      entries.push_back({fs::relative(entry.path(), loose.path()).generic_string(),
                         bytes_of(entry.path())});
    }
  }
  std::string error;
  ASSERT_TRUE(write_archive((packed.path() / "demo.dat").string(), entries, error)) << error;
  temp_folder elsewhere("cli-elsewhere");

  for (const temp_folder* demo : {&loose, &packed}) {
    SCOPED_TRACE(demo->path().string());
    const finished_run inside = run_player(display, demo->path(), {});
    ASSERT_EQ(inside.status, 0) << inside.err;
    EXPECT_NE(inside.out.find("Scripting Engine: loaded\n"), std::string::npos) << inside.out;
    EXPECT_NE(inside.out.find("- removing effect: only"), std::string::npos) << inside.out;
    const std::string relative = fs::relative(demo->path(), elsewhere.path()).string();
    const std::vector<std::vector<std::string>> forms = {
        {demo->path().string()}, {"play", demo->path().string()}, {relative}};
    for (const std::vector<std::string>& args : forms) {
      SCOPED_TRACE(args.back());
      const finished_run named = run_player(display, elsewhere.path(), args);
      EXPECT_EQ(named.status, 0) << named.err;
      EXPECT_EQ(without_times(named.out), without_times(inside.out));
    }
  }
}

TEST(command_line, help_version_and_usage_errors) {
  temp_folder folder("cli-usage");
  folder.write("a-file", "not a folder");
  struct usage_case {
    std::vector<std::string> args;
    int status;
    const char* out;  // a text standard output must contain; "" for none at all
    const char* err;  // the first line of standard error; "" for none at all
  };
  const usage_case cases[] = {
      {{"--help"}, 0, "Usage: kestrune [OPTIONS] [DIR] [SUBCOMMAND]", ""},
      {{"-h"}, 0, "play", ""},
      {{"play", "--help"}, 0, "Play the demo in DIR", ""},
      {{"--version"}, 0, "kestrune 3.1.0\n", ""},
      {{"--frobnicate"}, 2, "", "kestrune: The following argument was not expected: --frobnicate"},
      {{"no-such-folder"}, 2, "", "kestrune: DIR: no such folder: no-such-folder"},
      {{"a-file"}, 2, "", "kestrune: DIR: not a folder: a-file"},
      {{"play", "no-such-folder"}, 2, "", "kestrune: DIR: no such folder: no-such-folder"},
      // Every command enters the demo's folder the same way.
      {{"check", "no-such-folder"}, 2, "", "kestrune: DIR: no such folder: no-such-folder"},
      {{"watch", "a-file"}, 2, "", "kestrune: DIR: not a folder: a-file"},
      {{"capture", "no-such-folder", "-o", "out.mp4"}, 2, "", "kestrune: DIR: no such folder: no-such-folder"},
      {{"export-web", "no-such-folder", "site"}, 2, "", "kestrune: DIR: no such folder: no-such-folder"},
      {{"export-web", "."}, 2, "", "kestrune: OUT is required"},
      {{".", "extra"}, 2, "", "kestrune: The following argument was not expected: extra"},
      // An option's own check names the option once, through the prefix.
      {{"play", ".", "--script-timeout", "0"}, 2, "",
       "kestrune: --script-timeout: wants a number of seconds above 0, got 0"},
  };
  for (const usage_case& c : cases) {
    SCOPED_TRACE(c.args.front());
    // No display at all: a usage error must never get as far as a window.
    player_process player(folder.path(), "", {"SDL_AUDIODRIVER=dummy"}, c.args);
    ASSERT_TRUE(player.wait_exit(30));
    EXPECT_EQ(player.exit_status(), c.status);
    const std::string out = player.stdout_text();
    const std::string err = player.stderr_text();
    if (*c.out == '\0') {
      EXPECT_EQ(out, "") << "no banner, nothing played";
    } else {
      EXPECT_NE(out.find(c.out), std::string::npos) << out;
    }
    if (*c.err == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, std::string(c.err) + "\nRun 'kestrune --help' for the commands and their options.\n");
    }
  }
}

// A time option takes a finite number of seconds in its range: NaN passes
// every comparison-based range check, and a huge value must not reach a
// conversion to integers.
TEST(command_line, watch_refuses_a_start_time_that_is_not_a_time) {
  if (windows_player()) GTEST_SKIP() << "watch is not in the Windows build";
  temp_folder folder("cli-times");
  for (const char* at : {"nan", "-nan", "inf", "-inf", "1e30", "-1", "2e6", "1s"}) {
    SCOPED_TRACE(at);
    player_process player(folder.path(), "", {"SDL_AUDIODRIVER=dummy"}, {"watch", "--at", at});
    ASSERT_TRUE(player.wait_exit(30));
    EXPECT_EQ(player.exit_status(), 2);
    EXPECT_EQ(player.stdout_text(), "");
    EXPECT_EQ(player.stderr_text(), std::string("kestrune: --at: wants a number of seconds from 0 to 1000000, got ") +
                                        at + "\nRun 'kestrune --help' for the commands and their options.\n");
  }
}

TEST(command_line, help_lists_every_command_with_its_options) {
  temp_folder folder("cli-help");
  player_process player(folder.path(), "", {}, {"--help"});
  ASSERT_TRUE(player.wait_exit(30));
  const std::string out = player.stdout_text();
  // The play command's own positional is listed under it.
  const auto play = out.find("\nplay\n");
  ASSERT_NE(play, std::string::npos) << out;
  EXPECT_NE(out.find("DIR", play), std::string::npos) << out;
}

}  // namespace
