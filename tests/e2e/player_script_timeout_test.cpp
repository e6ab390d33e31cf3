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
    const char* script;
  };
  // A built-in that would run for a minute is no slower to stop.
  const char* const in_built_in = "print('spinning'); Array.prototype.indexOf.call({length: 300000000}, 1);";
  const signal_case cases[] = {{SIGINT, "SIGINT in beforeRender", "play", "beforeRender", runaway_inline},
                               {SIGTERM, "SIGTERM in onLoad", "play", "onLoad", runaway_inline},
                               {SIGINT, "SIGINT in beforeRender of watch", "watch", "beforeRender", runaway_inline},
                               {SIGINT, "SIGINT in a built-in", "play", "beforeRender", in_built_in}};
  for (const signal_case& s : cases) {
    SCOPED_TRACE(s.name);
    folder.write("data/demo.json",
                 demo_lines("", single_shader_entry("item", 0, 600, "data/red.fs",
                                                    triggers(std::string(", \"") + s.trigger + "\": \"" + s.script +
                                                             "\""))));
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

// A built-in function runs between the engine's checks: one that allocates
// as it goes (the three of the issue that made a capture take 99 s for
// three frames) is cut short at the limit, and one that does not (a search
// that compares in place) is judged when it returns. Either way it is named
// once and dropped as a runaway loop is. Each would take at least a second
// here, far past the limit of 0.2 s.
TEST_F(script_timeout, a_slow_built_in_is_named_and_dropped_at_its_limit_or_when_it_returns) {
  if (windows_player()) GTEST_SKIP() << "capture is Linux-only";
  const char* const slow_built_ins[] = {
      "var hay = 'a'.repeat(1000000), needle = 'a'.repeat(60000) + 'b'; hay.indexOf(needle);",
      "Array.prototype.indexOf.call({length: 300000000}, 1);",
      "new Array(30000000).join('');",
      "/^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaa!');",
  };
  for (const char* built_in : slow_built_ins) {
    SCOPED_TRACE(built_in);
    const std::string script = std::string(built_in) + " print('returned');";
    folder.write("data/demo.json", demo_lines("", single_shader_entry("item", 0, 1, "data/red.fs",
                                                                      R"("triggers": { "beforeRender": ")" + script +
                                                                          "\" }")));
    const clock_type::time_point began = clock_type::now();
    player_process capture(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                           {"capture", ".", "-o", "frames/%02d.png", "--fps", "10", "--to", "0.5", "--size",
                            "64x48", "--script-timeout", "0.2"});
    ASSERT_TRUE(capture.wait_exit(120)) << capture.stdout_text() << capture.stderr_text();
    EXPECT_LT(seconds_since(began), 30.0) << "a built-in ran to its end, frame after frame";
    EXPECT_EQ(capture.exit_status(), 0) << capture.stderr_text();
    const std::string out = capture.stdout_text();
    EXPECT_EQ(count_of(out, "SCRIPTING ENGINE ERROR: data/demo.json:4 (beforeRender) ran past its time limit of "
                            "0.2 s; the demo goes on without it\n"),
              1)
        << out;
    EXPECT_LE(count_of(out, "Scripting Engine: returned\n"), 1) << "the hook is not run again: " << out;
    EXPECT_NE(capture.stderr_text().find("SCRIPT SINGLE::BEFORERENDER failed to execute"), std::string::npos)
        << capture.stderr_text();
  }
}

// A script that takes more memory than the script memory limit is ended as
// out of memory with one line that names it and the limit, the way one past
// its time limit is; the system's own limit (`ulimit -v`) still fails the
// script cleanly as an error of the engine.
TEST_F(script_timeout, a_script_past_the_memory_limit_is_named_and_the_demo_goes_on) {
  if (windows_player()) GTEST_SKIP() << "capture is Linux-only";
  const std::string runaway = "var kept = []; while (true) kept.push(new Uint8Array(1024 * 1024));";
  folder.write("data/demo.json",
               demo_lines("", single_shader_entry("item", 0, 1, "data/red.fs",
                                                  R"("triggers": { "beforeRender": ")" + runaway + "\" }")));
  {
    player_process capture(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                           {"capture", ".", "-o", "frames/%02d.png", "--fps", "10", "--size", "64x48",
                            "--script-memory", "64"});
    ASSERT_TRUE(capture.wait_exit(120)) << capture.stdout_text() << capture.stderr_text();
    EXPECT_EQ(capture.exit_status(), 0) << capture.stderr_text();
    const std::string out = capture.stdout_text();
    EXPECT_EQ(count_of(out, "SCRIPTING ENGINE ERROR: data/demo.json:4 (beforeRender) ran out of memory: the script "
                            "memory limit is 64 MiB; the demo goes on without it\n"),
              1)
        << out;
    EXPECT_TRUE(fs::exists(folder.path() / "frames" / "10.png")) << "the demo went on, every frame captured";
  }
  {
    // The default limit, in the player: the demo's onLoad fails as it does
    // when it throws.
    folder.write("data/demo.json", demo_lines(", \"onLoad\": \"" + runaway + "\"",
                                              single_shader_entry("item", 0, 1, "data/red.fs")));
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"}, {"play", "."});
    ASSERT_TRUE(player.wait_exit(120)) << player.stdout_text() << player.stderr_text();
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
    EXPECT_NE(player.stdout_text().find("SCRIPTING ENGINE ERROR: data/demo.json:1 (onLoad) ran out of memory: the "
                                        "script memory limit is 512 MiB\nSCRIPT CONFIG::ONLOAD failed to execute\n"
                                        "<eod>\n"),
              std::string::npos)
        << player.stdout_text();
  }
  if (!sanitized_player()) {
    // With a limit beyond what the system grants, the system refuses first.
    folder.write("data/demo.json",
                 demo_lines("", single_shader_entry("item", 0, 1, "data/red.fs",
                                                    R"("triggers": { "onStart": "(function () { )" + runaway +
                                                        " })();\" }")));
    std::vector<std::string> command{"prlimit", "--as=4294967296", "--"};
    for (const std::string& word : player_command()) command.push_back(word);
    player_process capture(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                           {"capture", ".", "-o", "frames/%02d.png", "--to", "0.02", "--size", "64x48",
                            "--script-memory", "1000000"},
                           command);
    ASSERT_TRUE(capture.wait_exit(120)) << capture.stdout_text() << capture.stderr_text();
    // A start that fails ends a capture, with its reason and status 1.
    EXPECT_EQ(capture.exit_status(), 1) << "no crash: " << capture.stderr_text();
    EXPECT_NE(capture.stderr_text().find("data/demo.json:4: error: onStart: Error: alloc failed\n"
                                         "SCRIPT GEOMETRY::ONSTART failed to execute\n"
                                         "kestrune capture: a flow item could not be started"),
              std::string::npos)
        << capture.stderr_text();
    EXPECT_EQ(capture.stdout_text().find("ran out of memory"), std::string::npos) << "not the script limit";
  }
}

TEST(script_limit_options, anything_but_a_positive_finite_number_is_a_usage_error) {
  temp_folder folder("script-limit-usage");
  const char* const bad_values[] = {"0", "-1", "nan", "NaN", "inf", "-inf", "1e999", "2s", ""};
  struct limit_option {
    const char* name;
    const char* refusal;
  };
  const limit_option options[] = {{"--script-timeout", "wants a number of seconds above 0, got "},
                                  {"--script-memory", "wants a number of MiB above 0, got "}};
  for (const char* command : {"play", "watch", "capture"}) {
    for (const limit_option& option : options) {
      for (const char* value : bad_values) {
        SCOPED_TRACE(std::string(command) + " " + option.name + " '" + value + "'");
        std::vector<std::string> args{command, ".", option.name, value};
        if (std::string(command) == "capture") args.insert(args.end(), {"-o", "out.mp4"});
        player_process player(folder.path(), "", {"SDL_AUDIODRIVER=dummy"}, args);
        ASSERT_TRUE(player.wait_exit(30));
        if (windows_player() && std::string(command) == "capture") continue;  // not in that build
        EXPECT_EQ(player.exit_status(), 2);
        EXPECT_EQ(player.stdout_text(), "") << "nothing played";
        EXPECT_EQ(player.stderr_text(), std::string("kestrune: ") + option.name + ": " + option.refusal + value +
                                            "\nRun 'kestrune --help' for the commands and their options.\n");
      }
    }
  }
}
