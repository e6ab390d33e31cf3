// The real player from start to end on small demos: standard output line by
// line, the picture of each kind of effect, the window, ESC, the time line
// with and without preloading, and the music as the audio device got it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

using namespace e2e;

namespace {

const rgb red{255, 0, 0};
const rgb green{0, 255, 0};
const rgb yellow{255, 255, 0};
// The result of data/compose.fs: full red from layer1 times 0.5 is 127.5 of 255, rounded to 128,
// and full blue from layer0 passes through as 255.
const rgb composed{128, 0, 255};

const char* const title = "Kestrune Demo Engine (v3 b.210318)";
// Used to find the window by the start of its title; the whole title with its version is compared
// once, in the first test.
const char* const window_pattern = "^Kestrune Demo Engine";
// The space before the first line break belongs to the expected text. Output comparisons below
// that reach the end of a run finish with these two lines.
const char* const close_lines = "----===== DEMO FILE SYSTEM (close)=====----- \n<eod>\n";

void pause_seconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The three arguments are spliced in as raw JSON, with no escaping or checking. `configuration`
// and `assets` must be complete objects, while `flow` is the inside of the array: entries joined
// by commas, or an empty string for a demo without items.
std::string description(const std::string& configuration, const std::string& assets,
                        const std::string& flow) {
  return "{\n  \"configuration\": " + configuration + ",\n  \"assets\": " + assets +
         ",\n  \"flow\": [\n" + flow + "\n  ]\n}\n";
}

// The reference "tone" must stay the same as the "defaultMusic" that windowed() writes, and the
// path must be the file that SetUp() creates.
const char* const tone_assets = R"({ "music": [ { "ref": "tone", "path": "data/tone.wav" } ] })";

// `more` holds further members without a leading comma, which is added here when it is not empty:
// "preLoadAll": true becomes the last member before the closing brace.
std::string windowed(int width, int height, const std::string& more = "") {
  return R"({ "nativeScreen": false, "windowed": true, "width": )" + std::to_string(width) +
         R"(, "height": )" + std::to_string(height) + R"(, "defaultMusic": "tone")" +
         (more.empty() ? "" : ", " + more) + " }";
}

// The colour at the window's centre once it shows `expected`, or what it
// shows after two and a half seconds (each checked scene lasts three).
rgb centre_of(const private_display& display, const rect& window, rgb expected) {
  // The pixel is read from the display, not from the window, so the window's own position is
  // added: a 160x120 window at (10, 20) is sampled at (90, 80).
  return wait_for_colour(display, window.x + window.width / 2, window.y + window.height / 2,
                         expected, 2.5);
}

std::string describe(rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The strongest frequency of a mono float capture, by zero crossings over
// the part that is not silent; 0 when everything is silent.
double captured_frequency(const fs::path& capture, int rate) {
  const std::vector<float> samples = captured_samples(capture);
  // Quiet samples are cut from the two ends only. A tone passes through zero all the time, so
  // quiet samples between loud ones must stay, or the crossings would be counted over too short a
  // stretch.
  std::size_t first = 0;
  while (first < samples.size() && std::fabs(samples[first]) < 0.05f) ++first;
  std::size_t last = samples.size();
  while (last > first && std::fabs(samples[last - 1]) < 0.05f) --last;
  // Less than a quarter of a second of sound (11025 samples at 44100) also gives 0, so a mere
  // click fails the comparison with the expected tone instead of yielding a random frequency. When
  // all is silent, `first` and `last` both equal the size and their difference is 0.
  if (last - first < static_cast<std::size_t>(rate / 4)) return 0.0;
  return zero_crossing_frequency(samples, first, last - first, rate);
}

// GoogleTest builds a new fixture for each test, so no test sees another's display or files. A
// player declared in a test body is destroyed before these members, while its display and folder
// still exist.
class player_run : public testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on the display,
  // the shaders and the tone being there.
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    write_solid_shader(folder, "data/red.fs", 1, 0, 0);
    write_solid_shader(folder, "data/green.fs", 0, 1, 0);
    ASSERT_TRUE(write_tone(folder, "data/tone.wav", 8, 440));
  }

  // Larger than the configured window sizes below, so a window that took the monitor's size can be
  // told from one that kept its own.
  private_display display{320, 240};
  temp_folder folder{"run"};
};

}  // namespace

// One run of four scenes of three seconds, back to back. The checks follow the player in real time
// up to its own exit, and the log and the captured sound are examined afterwards, when both are
// complete.
TEST_F(player_run, plays_every_kind_of_effect_with_its_music_and_logs_each_step) {
  ASSERT_TRUE(write_image(folder, "data/yellow.png", "#ffff00"));
  // Samples one point of the picture for every pixel, so the whole window takes a single colour,
  // whichever way up the image is.
  folder.write("data/textured.fs", R"(#version 420 core
layout(binding = 0) uniform sampler2D picture;
out vec4 outColor;
void main() { outColor = vec4(texture(picture, vec2(0.5)).rgb, 1.0); }
)");
  // Takes a different channel from each layer, so the order of the layers shows in the colour.
  // With blue as layer0 and red as layer1 the result is (0.5, 0, 1); with the two swapped both
  // channels read 0 and the window would be black.
  folder.write("data/compose.fs", R"(#version 420 core
layout(binding = 0) uniform sampler2D layer0;
layout(binding = 1) uniform sampler2D layer1;
uniform vec2 iRes;
out vec4 outColor;
void main() {
  vec2 uv = gl_FragCoord.xy / iRes;
  outColor = vec4(texture(layer1, uv).r * 0.5, 0.0, texture(layer0, uv).b, 1.0);
}
)");
  // full_screen_geometry() supplies the members of a layer without braces, hence the braces around
  // each call. The first layer listed is the blue one, which the final shader reads as layer0.
  const std::string layers = R"({ "start": 6, "end": 9, "effect": "layers", "effectName": "stack",
      "final_vs": "data/base3.vs", "final_fs": "data/compose.fs",
      "layers": [ { )" + full_screen_geometry(0, 0, 1) + R"( }, { )" +
                             full_screen_geometry(1, 0, 0) + R"( } ] })";
  folder.write(
      "data/demo.json",
      description(windowed(160, 120, R"("onLoad": "print('demo loaded');",
                                       "onStart": "print('demo starts');")"),
                  R"({ "music": [ { "ref": "tone", "path": "data/tone.wav" } ],
                       "textures": [ { "ref": "yellow", "path": "data/yellow.png" } ] })",
                  single_shader_entry("red", 0, 3, "data/red.fs") + ",\n" +
                      geometry_entry("green", 3, 6, 0, 1, 0,
                                     R"("triggers": { "onLoad": "print('green loaded');",
                                                      "onStart": "print('green starts');" })") +
                      ",\n" + layers + ",\n" +
                      single_shader_entry("textured", 9, 12, "data/textured.fs",
                                          R"("textures": [ { "ref": "yellow" } ])")));
  const fs::path capture = folder.path() / "capture.raw";
  // SDL's disk driver writes the samples to a file instead of a sound card, which lets the test
  // measure what was played. The demo files must be written before this point, since the player
  // starts here.
  player_process player(folder.path(), display.name(),
                        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()});

  const std::string window = wait_for_window(display.name(), window_pattern, 30);
  ASSERT_FALSE(window.empty()) << player.stdout_text();
  EXPECT_EQ(window_name(display.name(), window), title);
  const rect area = window_geometry(display.name(), window);
  EXPECT_EQ(area.width, 160);
  EXPECT_EQ(area.height, 120);

  struct scene {
    const char* shown_after;
    rgb colour;
  };
  // An item is logged as added before the one it replaces is logged as removed, so the cue for a
  // colour is the removal of the previous item. The first scene has no predecessor and uses its
  // own adding line.
  const scene scenes[] = {
      {"- adding effect: red", red},
      {"- removing effect: red", green},
      {"- removing effect: green", composed},
      {"- removing effect: stack", yellow},
  };
  // The order matters, because each wait follows the running demo. A wrong colour is recorded and
  // the later scenes are still checked; a missing line ends the test, since the remaining waits
  // would mean nothing.
  for (const scene& s : scenes) {
    ASSERT_TRUE(player.wait_for_line(s.shown_after, 30)) << player.stdout_text();
    const rgb seen = centre_of(display, area, s.colour);
    EXPECT_TRUE(near(seen, s.colour)) << s.shown_after << ": " << describe(seen);
  }

  // No key is sent: the player has to end by itself after the last item's end at 12 seconds.
  ASSERT_TRUE(player.wait_exit(30));
  EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
  // compare_output() gives an empty string for a match, and * stands for the measured time, which
  // differs from run to run. The order of the lines is part of the check: the item's onLoad comes
  // before the demo's onStart, and where green takes over from red the log has the adding, then
  // the removal, then green's onStart.
  EXPECT_EQ(compare_output(player.stdout_text(),
                           start_up_lines() +
                               "Config parsed successfully\n"
                               "Assets parsed successfully [ AUDIO = 1 TEXTURES = 1 ]\n"
                               "* Loading Effect (Single Shader): data/red.fs\n"
                               "* Loading Effect (Geometry): green\n"
                               "* Loading Effect (MultiLayer): stack\n"
                               "-- Preloading MultiLayer effect\n"
                               "* Loading Effect (Single Shader): data/textured.fs\n"
                               "Demo Flow parsed successfully [ ITEMS = 4; EXPECTED demo time = 12s ]\n"
                               "Scripting Engine: demo loaded\n"
                               "- loading default music: tone\n"
                               "- loading texture: data/yellow.png\n"
                               "Scripting Engine: green loaded\n"
                               "Scripting Engine: demo starts\n"
                               "- adding effect: red; start=0; end=3 at time: *\n"
                               "- adding effect: green; start=3; end=6 at time: *\n"
                               "- removing effect: red; start=0; end=3\n"
                               "Scripting Engine: green starts\n"
                               "- adding effect: stack; start=6; end=9 at time: *\n"
                               "- removing effect: green; start=3; end=6\n"
                               "- adding effect: textured; start=9; end=12 at time: *\n"
                               "- removing effect: stack; start=6; end=9\n"
                               "- removing effect: textured; start=9; end=12\n" +
                               close_lines),
            "");

  // The device played the tone: its frequency survives the trip.
  EXPECT_NEAR(captured_frequency(capture, 44100), 440.0, 10.0);
}

TEST_F(player_run, esc_ends_the_demo_once_its_frame_is_complete_and_other_keys_do_nothing) {
  // The item lasts 600 seconds, far longer than any wait here, so an exit within those waits
  // cannot be the demo's natural end.
  folder.write("data/demo.json",
               description(windowed(160, 120), tone_assets,
                           single_shader_entry("long", 0, 600, "data/red.fs")));
  player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
  const std::string window = wait_for_window(display.name(), window_pattern, 30);
  ASSERT_FALSE(window.empty()) << player.stdout_text();
  ASSERT_TRUE(player.wait_for_line("- adding effect: long", 30));

  press_key(display.name(), window, "a");
  press_key(display.name(), window, "Return");
  // Gives the player time to act on the two keys; checked at once, it could still be running
  // merely because it had not handled them yet.
  pause_seconds(1.0);
  EXPECT_TRUE(player.running()) << "only ESC ends the demo";

  press_key(display.name(), window, "Escape");
  ASSERT_TRUE(player.wait_exit(20));
  EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
  const std::string out = player.stdout_text();
  // ESC leaves the item in place: the log goes straight from its adding line to the closing lines.
  EXPECT_EQ(out.find("- removing effect:"), std::string::npos) << out;
  const std::string tail = "- adding effect: long; start=0; end=600 at time: *\n" +
                           std::string(close_lines);
  const auto at = out.find("- adding effect: long");
  // substr() throws when given npos, so a missing line has to stop the test here.
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(compare_output(out.substr(at), tail), "");
}

TEST_F(player_run, the_window_takes_the_monitor_size_unless_native_screen_is_false) {
  // A size of 0 stands for the monitor's. Windows keeps a framed window
  // within the screen and its borders, so an ordinary window of the
  // monitor's size loses the title bar's height from its client area there.
  struct size_case {
    const char* configuration;
    int width;
    int height;
    // Matters only for a monitor-high window of the Windows player, where the height is checked as
    // a range instead of an exact value.
    bool framed;
  };
  // Only a real false turns the monitor size off: leaving the key out or giving the string "no"
  // has the same effect as true, and the configured 100x80 is ignored. A fractional width is cut,
  // not rounded, so 300.9 gives 300.
  const size_case cases[] = {
      {R"({ "defaultMusic": "tone" })", 0, 0, false},
      {R"({ "nativeScreen": true, "windowed": true, "width": 100, "height": 80,
            "defaultMusic": "tone" })",
       0, 0, true},
      {R"({ "nativeScreen": "no", "windowed": true, "width": 100, "height": 80,
            "defaultMusic": "tone" })",
       0, 0, true},
      // Wider than the smallest framed window Windows allows (about 110 pixels).
      {R"({ "nativeScreen": false, "windowed": true, "width": 300.9, "height": 80,
            "defaultMusic": "tone" })",
       300, 80, true},
      // Full screen at a configured size: Xvfb offers one video mode only, so
      // GLFW fits the window to the monitor instead of switching modes.
      {R"({ "nativeScreen": false, "width": 200, "height": 150, "defaultMusic": "tone" })", 0, 0,
       false},
  };
  // Each player is closed before the next one starts, so the window search cannot find the window
  // of an earlier case.
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.configuration);
    folder.write("data/demo.json", description(c.configuration, tone_assets,
                                               single_shader_entry("long", 0, 600, "data/red.fs")));
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
    const std::string window = wait_for_window(display.name(), window_pattern, 30);
    ASSERT_FALSE(window.empty()) << player.stdout_text();
    ASSERT_TRUE(player.wait_for_line("- adding effect: long", 30));
    const rect area = window_geometry(display.name(), window);
    EXPECT_EQ(area.width, c.width == 0 ? display.width() : c.width);
    if (c.height == 0 && c.framed && windows_player()) {
      EXPECT_LT(area.height, display.height());
      // On the display of height 240 this accepts 201 to 239: something is lost to the frame, but
      // less than 40 pixels.
      EXPECT_GT(area.height, display.height() - 40);
    } else {
      EXPECT_EQ(area.height, c.height == 0 ? display.height() : c.height);
    }
    press_key(display.name(), window, "Escape");
    ASSERT_TRUE(player.wait_exit(20));
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
  }
}

// A waits in front of B; C cannot be loaded; D ends where it starts; E and
// F end together. With preloading everything is loaded before the zero
// point, without it each item is loaded in the first frame it is first.
TEST_F(player_run, the_time_line_activates_waits_retries_and_removes_items) {
  folder.write("data/broken.fs", "#version 420 core\nthis is not glsl\n");
  for (const bool preload : {false, true}) {
    SCOPED_TRACE(preload ? "preLoadAll true" : "preLoadAll false");
    // The printed line marks the moment B is loaded, which is what differs between the two rounds.
    const std::string b_loads = R"("triggers": { "onLoad": "print('B loaded');" })";
    // A and B overlap from 0.5 to 1. B is logged as added in that time but is drawn only from 1,
    // when A goes, and then has the window to itself until 4.
    std::string flow = single_shader_entry("A", 0, 1, "data/red.fs") + ",\n" +
                       single_shader_entry("B", 0.5, 4, "data/green.fs", b_loads) + ",\n";
    // C takes part only in the round without preloading, where loading is tried while the demo
    // runs. It starts at 4, exactly when B ends, so its adding line comes before B's removal.
    if (!preload) flow += single_shader_entry("C", 4, 4.6, "data/broken.fs") + ",\n";
    // D still gets both its lines although it lasts no time. The gaps before 4.7 and 5 keep the
    // lines of neighbouring items from mixing, and E and F, ending together, are removed in flow
    // order.
    flow += single_shader_entry("D", 4.7, 4.7, "data/red.fs") + ",\n" +
            single_shader_entry("E", 5, 5.4, "data/red.fs") + ",\n" +
            single_shader_entry("F", 5, 5.4, "data/green.fs");
    folder.write("data/demo.json",
                 description(windowed(160, 120, std::string(R"("preLoadAll": )") +
                                                    (preload ? "true" : "false")),
                             tone_assets, flow));
    player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
    const std::string window = wait_for_window(display.name(), window_pattern, 30);
    ASSERT_FALSE(window.empty()) << player.stdout_text();
    const rect area = window_geometry(display.name(), window);
    // From this line on B has about three seconds left, enough for the 2.5 seconds that
    // centre_of() may wait.
    ASSERT_TRUE(player.wait_for_line("- removing effect: A", 30));
    const rgb seen = centre_of(display, area, green);
    EXPECT_TRUE(near(seen, green)) << "B is drawn once A is gone: " << describe(seen);
    ASSERT_TRUE(player.wait_exit(30));
    EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();

    std::vector<std::string> lines = player.lines();
    const auto first_adding = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("- adding effect:", 0) == 0;
    });
    ASSERT_NE(first_adding, lines.end());
    std::string time_line;
    int c_reports = 0;
    // Keeps the lines whose number and order are fixed. Shader errors are counted apart, since how
    // many there are depends on the frame rate. The closing line starts with "----", which the
    // test for "- " does not match, so it has its own condition.
    for (auto it = first_adding; it != lines.end(); ++it) {
      if (it->rfind("ERROR::SHADER_COMPILATION_ERROR in: data/broken.fs", 0) == 0) ++c_reports;
      if (it->rfind("- ", 0) == 0 || it->rfind("Scripting Engine:", 0) == 0 ||
          it->rfind("----", 0) == 0 || *it == "<eod>") {
        time_line += *it + "\n";
      }
    }
    // Everything printed before the first item was added. B's load message must be in it with
    // preloading and must be absent without it.
    const std::string before_zero(player.stdout_text(), 0,
                                  player.stdout_text().find("- adding effect:"));
    EXPECT_EQ(before_zero.find("Scripting Engine: B loaded") != std::string::npos, preload);

    // Without preloading B is loaded only once A has gone, so its message follows A's removal
    // although B was added half a second earlier.
    std::string expected =
        "- adding effect: A; start=0; end=1 at time: *\n"
        "- adding effect: B; start=0.5; end=4 at time: *\n"
        "- removing effect: A; start=0; end=1\n" +
        std::string(preload ? "" : "Scripting Engine: B loaded\n");
    if (!preload) {
      // An item that never loaded still keeps its place on the time line: C is added at 4 and
      // removed at 4.6 like the others.
      expected +=
          "- adding effect: C; start=4; end=4.6 at time: *\n"
          "- removing effect: B; start=0.5; end=4\n"
          "- removing effect: C; start=4; end=4.6\n";
    } else {
      expected += "- removing effect: B; start=0.5; end=4\n";
    }
    expected +=
        "- adding effect: D; start=4.7; end=4.7 at time: *\n"
        "- removing effect: D; start=4.7; end=4.7\n"
        "- adding effect: E; start=5; end=5.4 at time: *\n"
        "- adding effect: F; start=5; end=5.4 at time: *\n"
        "- removing effect: E; start=5; end=5.4\n"
        "- removing effect: F; start=5; end=5.4\n" +
        std::string(close_lines);
    EXPECT_EQ(compare_output(time_line, expected), "");
    if (!preload) {
      // Two reports are enough to show a second attempt; an exact number would depend on how many
      // frames fit into C's 0.6 seconds.
      EXPECT_GE(c_reports, 2) << "a failed load is tried again in every frame";
    }
  }
}

// The test does not look for the window, which may be gone before a search could find it; the exit
// status and the log are the evidence.
TEST_F(player_run, an_empty_flow_closes_the_window_in_its_first_frame) {
  folder.write("data/demo.json", description(windowed(160, 120), tone_assets, ""));
  player_process player(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(player.wait_exit(30));
  EXPECT_EQ(player.exit_status(), 0) << player.stderr_text();
  // The default music is loaded even with nothing to show, and the closing lines are the same as
  // after a full run.
  EXPECT_EQ(compare_output(player.stdout_text(),
                           start_up_lines() +
                               "Config parsed successfully\n"
                               "Assets parsed successfully [ AUDIO = 1 TEXTURES = 0 ]\n"
                               "Demo Flow parsed successfully [ ITEMS = 0; EXPECTED demo time = 0s ]\n"
                               "- loading default music: tone\n" +
                               close_lines),
            "");
}
