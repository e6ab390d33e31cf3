// Ctrl-C and `kill` end the real player the way ESC does: the frame
// completes, the demo is shut down, "<eod>" is written and the exit status
// is 0. While the demo loads they end it at the next step.

#include <gtest/gtest.h>

#include <csignal>

#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

using namespace e2e;

namespace {

const char* const window_pattern = "^Kestrune Demo Engine";

std::string demo_description(const std::string& more_configuration, const std::string& flow) {
  return R"({ "configuration": { "nativeScreen": false, "windowed": true, "width": 160,
               "height": 120, "defaultMusic": "tone")" +
         more_configuration + R"( },
  "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ] },
  "flow": [
)" + flow + "\n  ]\n}\n";
}

struct signal_case {
  int number;
  const char* name;
};
const signal_case stop_signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};

class player_signal : public testing::Test {
protected:
  void SetUp() override {
    // A Windows console program has no SIGTERM, and Wine turns a POSIX
    // signal to its process into its own ending, not the program's.
    if (windows_player()) GTEST_SKIP() << "POSIX stop signals do not reach a Windows program";
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    write_solid_shader(folder, "data/red.fs", 1, 0, 0);
    ASSERT_TRUE(write_tone(folder, "data/tone.wav", 8, 440));
  }

  private_display display{320, 240};
  temp_folder folder{"signal"};
};

}  // namespace

// Without our own handlers, starting the audio device leaves SIGINT and
// SIGTERM to SDL, which only queues a quit event nobody reads.
TEST_F(player_signal, a_stop_signal_in_the_frame_loop_ends_the_demo_as_esc_does) {
  folder.write("data/demo.json",
               demo_description("", single_shader_entry("long", 0, 600, "data/red.fs")));
  for (const signal_case& s : stop_signals) {
    SCOPED_TRACE(s.name);
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_FALSE(wait_for_window(display.name(), window_pattern, 30).empty())
        << player.stdout_text();
    ASSERT_TRUE(player.wait_for_line("- adding effect: long", 30)) << player.stdout_text();
    player.send_signal(s.number);
    ASSERT_TRUE(player.wait_exit(20)) << "the player went on after " << s.name;
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
    const std::string out = player.stdout_text();
    const auto at = out.find("- adding effect: long");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(compare_output(out.substr(at),
                             "- adding effect: long; start=0; end=600 at time: *\n"
                             "----===== DEMO FILE SYSTEM (close)=====----- \n<eod>\n"),
              "");
  }
}

// The onLoad script keeps the player busy for a while; the signal that
// arrives meanwhile ends the script at once and loading with it: no music,
// no window, no error box, and nothing reported as failed.
TEST_F(player_signal, a_stop_signal_while_loading_ends_the_running_script_and_the_demo) {
  folder.write("data/demo.json",
               demo_description(R"(, "onLoad": "print('busy'); var t = Date.now(); while (Date.now() - t < 2000) {} print('done');")",
                                single_shader_entry("long", 0, 600, "data/red.fs")));
  for (const signal_case& s : stop_signals) {
    SCOPED_TRACE(s.name);
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(player.wait_for_line("Scripting Engine: busy", 30)) << player.stdout_text();
    player.send_signal(s.number);
    ASSERT_TRUE(player.wait_exit(20)) << player.stdout_text();
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
    const std::string out = player.stdout_text();
    const auto at = out.find("Scripting Engine: busy");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(compare_output(out.substr(at), "Scripting Engine: busy\n<eod>\n"), "");
    EXPECT_EQ(player.stderr_text().find("Audio asset"), std::string::npos);
    EXPECT_TRUE(find_window(display.name(), window_pattern).empty());
  }
}
