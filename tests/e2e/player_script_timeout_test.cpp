// A script that never returns cannot freeze the real player, capture or
// watch: every script call runs against its time limit (1 s for the scripts
// of every frame, 10 s for onLoad and onStart, or --script-timeout), and a
// script past it fails as a throwing script does, with one more line that
// names it. A stop signal ends a running script at once.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

using namespace e2e;

namespace {

using clock_type = std::chrono::steady_clock;

const char* const runaway_file = "print('spinning');\nwhile (true) {}\n";
const char* const runaway_inline = "print('spinning'); while (true) {}";
const char* const spinning = "Scripting Engine: spinning";

// The configuration on line 1 and the one flow entry on line 4, so that an
// inline script's place is known.
std::string demo_lines(const std::string& more_configuration, const std::string& entry) {
  return R"({ "configuration": { "nativeScreen": false, "windowed": true, "width": 120, "height": 90, "defaultMusic": "tone")" +
         more_configuration + " },\n" +
         R"(  "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ] },)" + "\n" +
         "  \"flow\": [\n    " + entry + "\n  ] }\n";
}

std::string inline_key(const char* key) {
  return std::string(", \"") + key + "\": \"" + runaway_inline + "\"";
}
std::string file_key(const char* key) { return std::string(", \"") + key + "\": \"data/spin.js\""; }
std::string triggers(const std::string& keys) { return "\"triggers\": { " + keys.substr(2) + " }"; }

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Dismisses every error box as a user would until the player ends.
bool click_boxes_until_exit(player_process& player, const private_display& display, double seconds) {
  const clock_type::time_point start = clock_type::now();
  while (player.running() && seconds_since(start) < seconds) {
    const std::string box = wait_for_window(display.name(), "^Error$", 1);
    if (!box.empty()) click_ok(display.name(), box);
  }
  return player.wait_exit(5);
}

class script_timeout : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    write_solid_shader(folder, "data/red.fs", 1, 0, 0);
    folder.write("data/spin.js", runaway_file);
    ASSERT_TRUE(write_tone(folder, "data/tone.wav", 4, 440));
  }

  private_display display{320, 240};
  temp_folder folder{"script-timeout"};
};

struct runaway_case {
  const char* name;
  std::vector<std::string> options;  // after "play ."
  std::string configuration;         // keys added to the configuration
  std::string entry;                 // the flow entry
  double budget;
  std::string line;                  // the line that names the script
  bool dropped;                      // a per-frame script: named once, the demo goes on
};

// Plays the case's demo, times its script from its first line to the line
// that names it, dismisses every box and checks how the demo ended.
void play_runaway(const runaway_case& c, const temp_folder& folder, const private_display& display) {
  SCOPED_TRACE(c.name);
  folder.write("data/demo.json", demo_lines(c.configuration, c.entry));
  std::vector<std::string> args{"play", "."};
  args.insert(args.end(), c.options.begin(), c.options.end());
  player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"}, args);
  ASSERT_TRUE(player.wait_for_line(spinning, 30)) << player.stdout_text() << player.stderr_text();
  const clock_type::time_point began = clock_type::now();
  ASSERT_TRUE(player.wait_for_line(c.line, c.budget + 5)) << player.stdout_text();
  const double took = seconds_since(began);
  EXPECT_GE(took, c.budget - 0.1);
  EXPECT_LE(took, c.budget + 1.0) << "the script ends within its limit and a second";
  ASSERT_TRUE(click_boxes_until_exit(player, display, 60)) << player.stdout_text();
  EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
  const std::string out = player.stdout_text();
  EXPECT_EQ(out.substr(out.size() - 6), "<eod>\n") << out;
  if (c.dropped) {
    EXPECT_EQ(count_of(out, c.line), 1) << "a dropped script is not run again: " << out;
    EXPECT_NE(out.find("- removing effect: item"), std::string::npos) << "the demo went on: " << out;
  }
}

}  // namespace

TEST_F(script_timeout, a_runaway_script_of_every_kind_is_ended_named_and_the_demo_ends) {
  const std::string one_s = " ran past its time limit of 1 s";
  const std::string goes_on = "; the demo goes on without it";
  const runaway_case cases[] = {
      {"demo onLoad", {"--script-timeout", "1"}, inline_key("onLoad"),
       single_shader_entry("item", 0, 1, "data/red.fs"), 1.0,
       "SCRIPTING ENGINE ERROR: data/demo.json:1 (onLoad)" + one_s, false},
      {"demo onStart", {"--script-timeout", "1"}, file_key("onStartSrc"),
       single_shader_entry("item", 0, 1, "data/red.fs"), 1.0,
       "SCRIPTING ENGINE ERROR: data/spin.js (onStart)" + one_s, false},
      {"item onLoad", {"--script-timeout", "1.5"}, "",
       geometry_entry("item", 0, 1, 0, 0, 1, triggers(file_key("onLoadSrc"))), 1.5,
       "SCRIPTING ENGINE ERROR: data/spin.js (onLoad) ran past its time limit of 1.5 s", false},
      {"item onStart", {"--script-timeout", "1"}, "",
       single_shader_entry("item", 0, 0.5, "data/red.fs", triggers(inline_key("onStart"))), 1.0,
       "SCRIPTING ENGINE ERROR: data/demo.json:4 (onStart)" + one_s, false},
      {"item afterRender, default limit", {}, "",
       geometry_entry("item", 0, 2, 0, 0, 1, triggers(file_key("afterRenderSrc"))), 1.0,
       "SCRIPTING ENGINE ERROR: data/spin.js (afterRender)" + one_s + goes_on, true},
  };
  for (const runaway_case& c : cases) play_runaway(c, folder, display);
}

// The case the Windows player is tried with too (scripts/test-windows).
TEST_F(script_timeout, a_runaway_frame_script_is_dropped_and_the_demo_goes_on) {
  play_runaway({"item beforeRender, default limit", {}, "",
                single_shader_entry("item", 0, 2, "data/red.fs", triggers(inline_key("beforeRender"))), 1.0,
                "SCRIPTING ENGINE ERROR: data/demo.json:4 (beforeRender) ran past its time limit of 1 s; the demo "
                "goes on without it",
                true},
               folder, display);
}

TEST_F(script_timeout, a_long_onload_within_its_limit_still_runs) {
  folder.write("data/demo.json",
               demo_lines(R"(, "onLoad": "print('busy'); var t = Date.now(); while (Date.now() - t < 2500) {} print('done');")",
                          single_shader_entry("item", 0, 0.5, "data/red.fs")));
  player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(player.wait_exit(60)) << player.stdout_text();
  EXPECT_EQ(player.exit_status(), 0);
  const std::string out = player.stdout_text();
  EXPECT_NE(out.find("Scripting Engine: busy\nScripting Engine: done\n"), std::string::npos) << out;
  EXPECT_NE(out.find("- removing effect: item"), std::string::npos) << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

// Ctrl-C or `kill` while a script runs far within its limit: the script
// ends at once, then the demo, with nothing reported as failed.
TEST_F(script_timeout, a_stop_signal_ends_a_runaway_script_and_the_demo_at_once) {
  if (windows_player()) GTEST_SKIP() << "POSIX stop signals do not reach a Windows program";
  struct signal_case {
    int number;
    const char* name;
    const char* command;
    const char* trigger;
  };
  const signal_case cases[] = {{SIGINT, "SIGINT in beforeRender", "play", "beforeRender"},
                               {SIGTERM, "SIGTERM in onLoad", "play", "onLoad"},
                               {SIGINT, "SIGINT in beforeRender of watch", "watch", "beforeRender"}};
  for (const signal_case& s : cases) {
    SCOPED_TRACE(s.name);
    folder.write("data/demo.json",
                 demo_lines("", single_shader_entry("item", 0, 600, "data/red.fs", triggers(inline_key(s.trigger)))));
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                          {s.command, ".", "--script-timeout", "600"});
    ASSERT_TRUE(player.wait_for_line(spinning, 30)) << player.stdout_text();
    player.send_signal(s.number);
    ASSERT_TRUE(player.wait_exit(10)) << "the script went on after " << s.name;
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
    const std::string out = player.stdout_text();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("failed to execute"), std::string::npos) << out;
    if (std::string(s.command) == "play") {
      EXPECT_EQ(out.substr(out.size() - 6), "<eod>\n") << out;
    }
    EXPECT_TRUE(find_window(display.name(), "^Error$").empty());
  }
}

// Capture has no box: the messages go to standard error, and the frames
// after a dropped script are captured all the same.
TEST_F(script_timeout, capture_goes_on_without_a_runaway_frame_script_and_a_signal_leaves_no_file) {
  // Its second half ends the capture with SIGINT, which Wine turns into its
  // own ending, not the program's (windows_capture covers the rest).
  if (windows_player()) GTEST_SKIP() << "POSIX stop signals do not reach a Windows program";
  folder.write("data/demo.json",
               demo_lines("", single_shader_entry("item", 0, 1, "data/red.fs",
                                                  triggers(file_key("beforeRenderSrc")))));
  temp_folder out("script-timeout-capture");
  const std::string video = (out.path() / "runaway.mp4").string();
  {
    player_process capture(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                           {"capture", ".", "-o", video, "--fps", "10", "--size", "64x48"});
    ASSERT_TRUE(capture.wait_exit(60)) << capture.stdout_text() << capture.stderr_text();
    EXPECT_EQ(capture.exit_status(), 0) << capture.stderr_text();
    EXPECT_EQ(count_of(capture.stdout_text(), "SCRIPTING ENGINE ERROR: data/spin.js (beforeRender) ran past its "
                                              "time limit of 1 s; the demo goes on without it\n"),
              1)
        << capture.stdout_text();
    EXPECT_NE(capture.stderr_text().find("SCRIPT SINGLE::BEFORERENDER failed to execute"), std::string::npos)
        << capture.stderr_text();
    EXPECT_TRUE(fs::exists(video));
    fs::remove(video);
  }
  player_process capture(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                         {"capture", ".", "-o", video, "--script-timeout", "600"});
  ASSERT_TRUE(capture.wait_for_line(spinning, 30)) << capture.stdout_text() << capture.stderr_text();
  capture.send_signal(SIGINT);
  ASSERT_TRUE(capture.wait_exit(10)) << "the script went on after SIGINT";
  EXPECT_EQ(capture.exit_status(), 1) << capture.stderr_text();
  EXPECT_NE(capture.stderr_text().find("interrupted"), std::string::npos) << capture.stderr_text();
  EXPECT_TRUE(fs::is_empty(out.path())) << "no partial file is left";
}

// An edited onLoad script that never returns is a failed reload: the line
// names its file and the last good version goes on playing.
TEST_F(script_timeout, watch_keeps_the_last_good_version_when_an_edited_script_runs_away) {
  folder.write("data/load.js", "print('loaded once');\n");
  folder.write("data/demo.json",
               demo_lines("", single_shader_entry("item", 0, 600, "data/red.fs",
                                                  R"("triggers": { "onLoadSrc": "data/load.js" })")));
  player_process watch(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                       {"watch", "--script-timeout", "1"});
  const std::string window = wait_for_window(display.name(), "^Kestrune Demo Engine", 30);
  ASSERT_FALSE(window.empty()) << watch.stdout_text() << watch.stderr_text();
  ASSERT_TRUE(watch.wait_for_line("Scripting Engine: loaded once", 30)) << watch.stdout_text();
  const rect area = window_geometry(display.name(), window);
  const rgb red{255, 0, 0};
  EXPECT_TRUE(near(wait_for_colour(display, area.x + area.width / 2, area.y + area.height / 2, red, 20), red));

  folder.write("data/load.js", runaway_file);
  ASSERT_TRUE(watch.wait_for_line("SCRIPTING ENGINE ERROR: data/load.js (onLoad) ran past its time limit of 1 s", 30))
      << watch.stdout_text();
  ASSERT_TRUE(watch.wait_for_line("(keeping the last good version)", 30)) << watch.stdout_text();
  EXPECT_TRUE(near(wait_for_colour(display, area.x + area.width / 2, area.y + area.height / 2, red, 20), red));

  folder.write("data/load.js", "print('loaded again');\n");
  EXPECT_TRUE(watch.wait_for_line("Scripting Engine: loaded again", 30)) << watch.stdout_text();
  EXPECT_TRUE(watch.wait_for_line("watch: reloaded data/load.js (item)", 30)) << watch.stdout_text();
  press_key(display.name(), window, "Escape");
  ASSERT_TRUE(watch.wait_exit(20));
  EXPECT_EQ(watch.exit_status(), 0);
}

TEST(script_timeout_option, anything_but_a_positive_finite_number_of_seconds_is_a_usage_error) {
  temp_folder folder("script-timeout-usage");
  const char* const bad_values[] = {"0", "-1", "nan", "NaN", "inf", "-inf", "1e999", "2s", ""};
  for (const char* command : {"play", "watch", "capture"}) {
    for (const char* value : bad_values) {
      SCOPED_TRACE(std::string(command) + " --script-timeout '" + value + "'");
      std::vector<std::string> args{command, ".", "--script-timeout", value};
      if (std::string(command) == "capture") args.insert(args.end(), {"-o", "out.mp4"});
      player_process player(folder.path(), "", {"SDL_AUDIODRIVER=dummy"}, args);
      ASSERT_TRUE(player.wait_exit(30));
      if (windows_player() && std::string(command) == "capture") continue;  // not in that build
      EXPECT_EQ(player.exit_status(), 2);
      EXPECT_EQ(player.stdout_text(), "") << "nothing played";
      EXPECT_EQ(player.stderr_text(),
                std::string("kestrune: --script-timeout: --script-timeout wants a number of seconds above 0, got ") +
                    value + "\nRun 'kestrune --help' for the commands and their options.\n");
    }
  }
}
