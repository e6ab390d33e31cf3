// Every way start-up and the run phase can fail, as a user meets them: the
// error box with its text, what standard output held when it appeared, the
// rest of the output once OK was clicked, and an exit status of 0.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

using namespace e2e;

namespace {

// Feeds the player demo descriptions that each go wrong at one point, and checks what a user gets.
// Small builders assemble the description, and matching constants and functions assemble the
// output expected up to the failure, so the two must be changed together. The fixture gives each
// test its own display and folder, and inside a test each case only rewrites data/demo.json before
// starting a new player. Failures with a box need a click before the player exits; the others must
// exit without one.
const char* const close_lines = "----===== DEMO FILE SYSTEM (close)=====----- \n<eod>\n";
// The counts fit a description with one music entry and no textures, such as tone_assets; a case
// with other assets has to spell out its own lines.
const char* const parsed_lines =
    "Config parsed successfully\n"
    "Assets parsed successfully [ AUDIO = 1 TEXTURES = 0 ]\n";

std::string description(const std::string& configuration, const std::string& assets,
                        const std::string& flow) {
  return "{ \"configuration\": " + configuration + ", \"assets\": " + assets + ", \"flow\": [ " +
         flow + " ] }";
}

const char* const tone_assets = R"({ "music": [ { "ref": "tone", "path": "data/tone.wav" } ] })";
// The closing brace is left off on purpose, so that config() can append further keys before it
// adds the brace.
const char* const windowed =
    R"({ "nativeScreen": false, "windowed": true, "width": 120, "height": 90, "defaultMusic": "tone")";

// Takes the extra keys without a leading comma: an onStart pair is joined on as a comma, the pair
// and the brace, while an empty string adds just the brace.
std::string config(const std::string& more = "") {
  return std::string(windowed) + (more.empty() ? "" : ", " + more) + " }";
}

// Runs from 0 to 1, which is why the cases built on it expect summary(1, "1").
std::string red_item() { return single_shader_entry("red", 0, 1, "data/red.fs"); }
const char* const red_item_line = "* Loading Effect (Single Shader): data/red.fs\n";
// The time is passed as text because it is compared exactly as the player prints it, as 1 and not
// 1.0.
std::string summary(int items, const char* time) {
  return "Demo Flow parsed successfully [ ITEMS = " + std::to_string(items) +
         "; EXPECTED demo time = " + time + "s ]\n";
}

class player_failure : public testing::Test {
protected:
  // A fatal assertion here makes GoogleTest skip the test body, so no player is started without a
  // display or its files.
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    write_solid_shader(folder, "data/red.fs", 1, 0, 0);
    // The second line is not GLSL, so this shader can be read but does not compile.
    folder.write("data/broken.fs", "#version 420 core\nnot a shader\n");
    ASSERT_TRUE(write_tone(folder, "data/tone.wav", 1, 440));
  }

  // The display is larger than the 120x90 window that config() asks for.
  private_display display{320, 240};
  temp_folder folder{"failure"};
};

// One row of the table: a description that fails, and the output split at the moment the box
// opens.
struct boxed_failure {
  const char* name;
  std::string description;
  std::string before_box;  // standard output when the box appears
  bool before_is_prefix;   // the driver's shader log follows: compare the start only
  std::string box_text;
  std::string after_box;   // the rest of standard output
};

}  // namespace

TEST_F(player_failure, fatal_errors_show_their_box_after_the_output_before_them) {
  // Everything printed when assets and flow are sound and the music is being loaded, the point at
  // which the onStart script gets its turn.
  const std::string up_to_music = start_up_lines() + parsed_lines + red_item_line + summary(1, "1") +
                                  "- loading default music: tone\n";
  // The rows follow the order of start-up, so the expected output grows from row to row:
  // configuration, assets, flow, music, textures, preloaded items, then onStart. The first six end
  // with <eod> alone, and the last three also print the closing of the file system.
  const boxed_failure cases[] = {
      {"configuration missing", R"({ "assets": {}, "flow": [] })", start_up_lines(), false,
       "Invalid or corrupted demo config!", "<eod>\n"},
      {"music element not an object", description(config(), R"({ "music": [ "tone" ] })", ""),
       start_up_lines() + "Config parsed successfully\nERR: failed to parse sound assets!\n", false,
       "Invalid or corrupted demo config!", "<eod>\n"},
      {"flow entry without end",
       description(config(), tone_assets, R"({ "start": 0, "effect": "single_shader", "src": "x" })"),
       start_up_lines() + parsed_lines, false, "Invalid or corrupted demo config!", "<eod>\n"},
      {"broken geometry entry, later entries still read",
       description(config(), tone_assets,
                   R"({ "start": 0, "end": 1, "effect": "geometry", "effectName": "broken",
                        "vs_src": "data/geo.vs", "fs_src": "data/geo.fs" }, )" +
                       red_item()),
       start_up_lines() + parsed_lines +
           "* Loading Effect (Geometry): broken\n"
           "ERR: preloading of the last flow has failed!* Loading Effect (Single Shader): "
           "data/red.fs\n",
       false, "Invalid or corrupted demo config!", "<eod>\n"},
      {"default music names no asset",
       description(R"({ "nativeScreen": false, "windowed": true, "width": 120, "height": 90,
                        "defaultMusic": "other" })",
                   tone_assets, red_item()),
       start_up_lines() + parsed_lines + red_item_line + summary(1, "1"), false, "Invalid Default Music setting",
       "<eod>\n"},
      {"music file missing",
       description(config(), R"({ "music": [ { "ref": "tone", "path": "data/none.wav" } ] })",
                   red_item()),
       start_up_lines() + parsed_lines + red_item_line + summary(1, "1") + "- loading default music: tone\n", true,
       "Audio asset could not be loaded correctly!", "<eod>\n"},
      {"texture missing with preloading",
       description(config(), R"({ "music": [ { "ref": "tone", "path": "data/tone.wav" } ],
                                  "textures": [ { "ref": "t", "path": "data/none.png" } ] })",
                   red_item()),
       start_up_lines() +
           "Config parsed successfully\n"
           "Assets parsed successfully [ AUDIO = 1 TEXTURES = 1 ]\n" +
           red_item_line + summary(1, "1") +
           "- loading default music: tone\n"
           "- loading texture: data/none.png\n",
       false, "Fatal error: could not load all texture assets required for this demo!", close_lines},
      {"flow item that cannot load with preloading",
       description(config(), tone_assets, single_shader_entry("bad", 0, 1, "data/broken.fs")),
       start_up_lines() + parsed_lines + "* Loading Effect (Single Shader): data/broken.fs\n" +
           summary(1, "1") + "- loading default music: tone\n" +
           "ERROR::SHADER_COMPILATION_ERROR in: data/broken.fs\n",
       true,
       "Fatal error: could not load all flow item required for this demo!", close_lines},
      {"onStart script that throws",
       description(config(R"("onStart": "no_such_function();")"), tone_assets, red_item()),
       up_to_music, false, "SCRIPT CONFIG::ONSTART failed to execute", close_lines},
  };
  for (const boxed_failure& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("data/demo.json", c.description);
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
    // The anchors make the whole title match, so a window that merely has Error in its name is not
    // taken for the box.
    const std::string box = wait_for_window(display.name(), "^Error$", 30);
    ASSERT_FALSE(box.empty()) << player.stdout_text() << player.stderr_text();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(find_window(display.name(), "^Kestrune Demo Engine").empty())
        << "the player's window is gone before its box appears";
    // This snapshot is also the base for the last output check, so a shader log of unknown wording
    // need not be predicted there.
    const std::string before = player.stdout_text();
    if (c.before_is_prefix) {
      // If the output is shorter than the expected start, substr returns what there is, and the
      // comparison fails without an exception.
      EXPECT_EQ(before.substr(0, c.before_box.size()), c.before_box) << before;
    } else {
      EXPECT_EQ(before, c.before_box);
    }
    // A player that had already exited would show that the box does not block, even if its text
    // were right.
    EXPECT_TRUE(player.running()) << "the box waits for the user";
    ASSERT_TRUE(click_ok(display.name(), box));
    ASSERT_TRUE(player.wait_exit(20)) << "OK ends the box";
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
    EXPECT_EQ(player.stdout_text(), before + c.after_box);
    // The message reaches standard error too, on Windows as well: console
    // users, logs and scripts see why the demo stopped.
    EXPECT_NE(player.stderr_text().find(c.box_text + "\n"), std::string::npos)
        << player.stderr_text();
  }
}

// The player's own report stays on standard output; standard error says
// why, as for any failed script.
TEST_F(player_failure, failing_onload_scripts_are_reported_on_standard_output_and_say_why_on_standard_error) {
  struct script_case {
    const char* on_load;
    // Null means that the script engine prints no line of its own: the syntax error has one, the
    // undefined name does not.
    const char* engine_line;  // the script engine's own report, if any
    const char* reason;       // standard error
  };
  const script_case cases[] = {
      {"print('unclosed';", "SCRIPTING ENGINE ERROR:  - syntax error - ",
       "data/demo.json:1: error: onLoad: SyntaxError: parse error\n"},
      {"no_such_function();", nullptr,
       "data/demo.json:1: error: onLoad: ReferenceError: identifier 'no_such_function' undefined\n"},
  };
  for (const script_case& c : cases) {
    SCOPED_TRACE(c.on_load);
    // The script lands inside a double-quoted JSON string, so the cases use single quotes only.
    folder.write("data/demo.json",
                 description(config(std::string(R"("onLoad": ")") + c.on_load + "\""), tone_assets,
                             red_item()));
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(player.wait_exit(30)) << "no box waits for a click";
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
    const std::string expected_start = start_up_lines() + parsed_lines + red_item_line + summary(1, "1");
    const std::string out = player.stdout_text();
    // This has to be fatal: the substr below throws when the output is shorter than the expected
    // start.
    ASSERT_EQ(out.substr(0, expected_start.size()), expected_start);
    std::string rest = out.substr(expected_start.size());
    if (c.engine_line != nullptr) {
      ASSERT_EQ(rest.rfind(c.engine_line, 0), 0u) << rest;
      // Drops the engine's whole line, including the parser detail after the checked prefix.
      // Without a line break, find gives npos, npos + 1 wraps to 0, and the rest is kept whole.
      rest = rest.substr(rest.find('\n') + 1);
    }
    // An exact match, so nothing may come between the failure report and <eod>, not even the
    // closing of the file system.
    EXPECT_EQ(rest, "SCRIPT CONFIG::ONLOAD failed to execute\n<eod>\n");
    if (!windows_player()) {
      EXPECT_EQ(player.stderr_text(), c.reason);
    }
  }
}

TEST_F(player_failure, without_a_display_glfw_cannot_start_and_says_so_on_standard_error) {
  if (windows_player()) GTEST_SKIP() << "Wine runs no Windows program without an X display";
  folder.write("data/demo.json", description(config(), tone_assets, red_item()));
  // The fixture's display runs but its name is withheld, and WAYLAND_DISPLAY is blanked so that a
  // desktop session around the tests is not used instead.
  player_process player(folder.path(), "", {"SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY="});
  ASSERT_TRUE(player.wait_exit(30));
  EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
  // The music line comes first in the expected output, so GLFW is started only after the music
  // step, and the run ends without a box.
  EXPECT_EQ(player.stdout_text(), start_up_lines() + parsed_lines + red_item_line + summary(1, "1") +
                                      "- loading default music: tone\n<eod>\n");
  EXPECT_NE(player.stderr_text().find("glfwInit failed!\n"), std::string::npos)
      << player.stderr_text();
}

// A size of 0, a negative one, and one that wraps negative as a 32-bit
// integer: the same line for each, and no abort.
TEST_F(player_failure, a_window_that_cannot_be_created_is_explained_in_one_line) {
  struct size_case {
    const char* width;
    const char* height;
    const char* size;  // as the line names it
  };
  // The last width is 3000000000 - 4294967296 = -1294967296 once it is held in 32 bits, and the
  // message shows that wrapped value.
  const size_case cases[] = {
      {"0", "90", "0x90"},
      {"120", "-5", "120x-5"},
      {"3000000000", "90", "-1294967296x90"},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.size);
    // The configuration is built by hand because config() fixes the size, and the numbers are
    // inserted as text so that the large one reaches the file unchanged.
    folder.write("data/demo.json",
                 description(std::string(R"({ "nativeScreen": false, "windowed": true, "width": )") +
                                 c.width + R"(, "height": )" + c.height +
                                 R"(, "defaultMusic": "tone" })",
                             tone_assets, red_item()));
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(player.wait_exit(30));
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
    EXPECT_EQ(player.stdout_text(), start_up_lines() + parsed_lines + red_item_line + summary(1, "1") +
                                        "- loading default music: tone\n"
                                        "ERR: could not create the window: Invalid window size " +
                                        c.size + "\n<eod>\n");
  }
}

// An error box raised by a script in the first frame halts the loop until
// it is dismissed, while the demo clock keeps running: the next frame's time
// includes the wait.
TEST_F(player_failure, a_box_inside_the_frame_loop_halts_it_while_the_clock_runs_on) {
  // The flag is set before the failing call and is still there in the next frame, so the script
  // throws once. Without it, each later frame would raise another box.
  const std::string fails_once =
      R"("triggers": { "beforeRender": "if (typeof failed == 'undefined') { failed = 1; no_such_function(); }" })";
  folder.write("data/demo.json",
               description(config(), tone_assets,
                           single_shader_entry("A", 0, 600, "data/red.fs", fails_once) + ",\n" +
                               single_shader_entry("B", 1, 600, "data/red.fs")));
  player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
  const std::string box = wait_for_window(display.name(), "^Error$", 30);
  ASSERT_FALSE(box.empty()) << player.stdout_text() << player.stderr_text();
  // Three seconds is well past B's start at 1, so a loop that was still running would have printed
  // B's line by now.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(player.stdout_text().find("- adding effect: B"), std::string::npos)
      << "no frame runs while the box is open";
  ASSERT_TRUE(click_ok(display.name(), box));
  ASSERT_TRUE(player.wait_for_line("- adding effect: B", 30)) << player.stdout_text();
  const std::string out = player.stdout_text();
  const std::string marker = "- adding effect: B; start=1; end=600 at time: ";
  const auto at = out.find(marker);
  ASSERT_NE(at, std::string::npos) << out;
  // stod reads the number right after the marker and stops at the first character that does not
  // belong to it. A clock halted by the box would give a time near 1; one that ran on gives at
  // least 3.
  EXPECT_GE(std::stod(out.substr(at + marker.size())), 3.0) << out;
  const std::string window = find_window(display.name(), "^Kestrune Demo Engine");
  ASSERT_FALSE(window.empty());
  // The items would go on until 600, so the key press is what ends the run within the limit.
  press_key(display.name(), window, "Escape");
  ASSERT_TRUE(player.wait_exit(20));
  EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
}

namespace {

// Whether the first line of standard error that starts with `reason` is
// followed at once by the box's text.
bool reason_before_box(const std::string& err, const std::string& reason, const std::string& box) {
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the start has to match, so a reason may stop short of detail it does not want to fix,
    // such as the parser's words after SyntaxError.
    if (line.rfind(reason, 0) != 0) continue;
    // The first match decides. If the reason is the last line, getline fails and the answer is
    // false.
    return std::getline(lines, line) && line == box;
  }
  return false;
}

}  // namespace

// A trigger script of an item that throws or does not parse: its box keeps
// its text, and one line on standard error before it says why, at the file
// and line the author wrote (through "#include ") or at the inline text's
// place in the description. Standard output is what it always was.
TEST_F(player_failure, a_failing_item_script_says_why_on_standard_error_before_its_box) {
  // The recursion has no end, and the expected line is 2, where the function calls itself, not 3,
  // where it is first called.
  folder.write("data/recurse.js", "var depth = 0;\nfunction down() { depth++; down(); }\ndown();\n");
  folder.write("data/boom.js", "var first = 1;\n#include lib.js\nboom();\n");
  folder.write("data/lib.js", "var second = 2;\nfunction boom() {\n  throw new Error('boom');\n}\n");
  folder.write("data/unclosed.js", "print('fine');\nprint('unclosed';\n");
  struct failing_script {
    const char* name;
    std::string configuration;  // keys added to the configuration
    std::string entry;
    std::string reason;  // the line on standard error
    const char* box;
  };
  // Wraps the trigger keys for a geometry item, so that a row states only the script that fails.
  const auto geometry_with = [](const std::string& triggers) {
    return geometry_entry("item", 0, 1, 0, 0, 1, R"("triggers": { )" + triggers + " }");
  };
  // The single-shader row expects the same GEOMETRY box text as the geometry rows. The third row
  // gives onStart both inline and as a file, and the reason must name the file, since the inline
  // part only prints.
  const failing_script cases[] = {
      {"an undeclared track in a single-shader onStart", "",
       single_shader_entry("item", 0, 1, "data/red.fs", R"("triggers": { "onStart": "getTrack('nope');" })"),
       "data/demo.json:1: error: onStart: ReferenceError: getTrack: \"nope\" is not a declared sync track",
       "SCRIPT GEOMETRY::ONSTART failed to execute"},
      {"a runaway recursion in a geometry onStart file", "", geometry_with(R"("onStartSrc": "data/recurse.js")"),
       "data/recurse.js:2: error: RangeError: callstack limit", "SCRIPT GEOMETRY::ONSTART failed to execute"},
      {"an error thrown in an included file", "", geometry_with(R"("onStart": "print('a');", "onStartSrc": "data/boom.js")"),
       "data/lib.js:3: error: Error: boom", "SCRIPT GEOMETRY::ONSTART failed to execute"},
      {"a script file that does not parse", "", geometry_with(R"("beforeRenderSrc": "data/unclosed.js")"),
       "data/unclosed.js:2: error: SyntaxError: ", "SCRIPT GEOMETRY::BEFORERENDER failed to execute"},
      {"the demo's own onStart", R"("onStartSrc": "data/boom.js")", red_item(), "data/lib.js:3: error: Error: boom",
       "SCRIPT CONFIG::ONSTART failed to execute"},
  };
  for (const failing_script& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("data/demo.json", description(config(c.configuration), tone_assets, c.entry));
    if (!windows_player()) {
      player_process capture(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                             {"capture", ".", "-o", "frames/%02d.png", "--to", "0.05"});
      // Nobody clicks here, so a capture run must report the same two lines and end without
      // waiting for a user.
      ASSERT_TRUE(capture.wait_exit(60)) << capture.stderr_text();
      EXPECT_TRUE(reason_before_box(capture.stderr_text(), c.reason, c.box)) << capture.stderr_text();
      EXPECT_EQ(capture.stdout_text().find(c.reason), std::string::npos) << "standard output is unchanged";
    }
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"}, {"play", "."});
    const std::string box = wait_for_window(display.name(), "^Error$", 30);
    ASSERT_FALSE(box.empty()) << player.stdout_text() << player.stderr_text();
    if (!windows_player()) {
      // The box can be found before its text has arrived on standard error, so the line is waited
      // for before the order is checked.
      ASSERT_TRUE(player.wait_for_error_line(c.box, 10)) << player.stderr_text();
      EXPECT_TRUE(reason_before_box(player.stderr_text(), c.reason, c.box)) << player.stderr_text();
    }
    ASSERT_TRUE(click_ok(display.name(), box));
    // One click may not be enough: the beforeRender script has no flag to stop it failing, so it
    // can raise a box again in a later frame.
    ASSERT_TRUE(click_boxes_until_exit(player, display, 60));
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
    const std::string out = player.stdout_text();
    // Each expected reason has this word between spaces after its file and line, so finding none
    // shows that no such line went to standard output.
    EXPECT_EQ(out.find(" error: "), std::string::npos) << "standard output is unchanged: " << out;
  }
}
