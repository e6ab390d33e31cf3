// Watch mode's transport end to end: keys sent to the real binary's window,
// the music captured through SDL's disk driver. The music changes its tone
// every second, so the captured frequency tells where the music stands.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"

using namespace e2e;

namespace {

// The fixture's shaders draw these solid colours, one for each item of the flow, so a single pixel
// tells which item is on screen.
const rgb red{255, 0, 0};
const rgb green{0, 255, 0};
const rgb blue{0, 0, 255};
const rgb yellow{255, 255, 0};
const char* const window_pattern = "^Kestrune Demo Engine";
// Upper bound in seconds for the waits. The polling loops here leave as soon as their condition
// holds, so it is spent in full only when something fails.
constexpr double patience = 20.0;
// Turns seconds into sample counts, so it has to match the rate at which the player hands samples
// to the disk driver.
constexpr int rate = 44100;
// Must agree with the end of the flow in demo.json: the click test expects three quarters of it to
// be 15.
constexpr int music_seconds = 20;

// Second k of the music is a sine of 300 + 50 k Hz.
int tone_of_second(int second) { return 300 + 50 * second; }

// The range is clipped to the samples there are; an empty one gives 0.
float loudest(const std::vector<float>& samples, std::size_t first, std::size_t count) {
  float peak = 0.0f;
  for (std::size_t i = first; i < first + count && i < samples.size(); ++i) {
    peak = std::max(peak, std::fabs(samples[i]));
  }
  return peak;
}

// A file that does not exist yet counts as empty, so the capture can be polled without a check.
std::size_t size_of(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : static_cast<std::size_t>(size);
}

// The time a status line names: "watch: seek to 7.50 (c)" -> 7.5.
double time_in(const std::string& text, const std::string& prefix) {
  // The prefix is taken literally: its brackets, parentheses and dots get a backslash before the
  // number's pattern is appended. Group 1 is the number, with exactly two decimals.
  std::smatch found;
  const std::regex pattern(std::regex_replace(prefix, std::regex(R"([\[\]\(\).])"), R"(\$&)") +
                           R"((\d+\.\d\d))");
  // The output grows over the whole run, so the last match is kept: after "seek to 11.20" and then
  // "seek to 0.00" the answer is 0. Without a match it is -1, which no real time equals.
  std::string last;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    last = (*it)[1];
  }
  return last.empty() ? -1.0 : std::stod(last);
}

class watch_transport : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    write_solid_shader(folder, "data/red.fs", 1, 0, 0);
    write_solid_shader(folder, "data/green.fs", 0, 1, 0);
    write_solid_shader(folder, "data/blue.fs", 0, 0, 1);
    write_solid_shader(folder, "data/yellow.fs", 1, 1, 0);
    std::string parts;
    // One-second parts joined in order make the music: part 0 is 300 Hz, part 11 is 850 Hz and
    // part 19 is 1250 Hz.
    for (int second = 0; second < music_seconds; ++second) {
      const std::string part = "data/part" + std::to_string(second) + ".wav";
      ASSERT_TRUE(write_tone(folder, part, 1.0, tone_of_second(second)));
      parts += " '" + (folder.path() / part).string() + "'";
    }
    // The messages of sox are discarded; the check for the joined file is what catches a failure.
    run("sox" + parts + " '" + (folder.path() / "data/steps.wav").string() + "' 2>/dev/null");
    ASSERT_TRUE(fs::exists(folder.path() / "data/steps.wav"));
    // Items a, b and c last two seconds each, while d runs from 6 to 20, so a ten-second seek from
    // near 1 lands in d with room to spare.
    folder.write("data/demo.json", R"({ "configuration": { "nativeScreen": false, "windowed": true,
      "width": 320, "height": 180, "defaultMusic": "steps" },
    "assets": { "music": [ { "ref": "steps", "path": "data/steps.wav" } ] },
    "flow": [
      { "start": 0, "end": 2, "effect": "single_shader", "effectName": "a", "src": "data/red.fs" },
      { "start": 2, "end": 4, "effect": "single_shader", "effectName": "b", "src": "data/green.fs" },
      { "start": 4, "end": 6, "effect": "single_shader", "effectName": "c", "src": "data/blue.fs" },
      { "start": 6, "end": 20, "effect": "single_shader", "effectName": "d", "src": "data/yellow.fs" }
    ] })");
  }

  // Returns once the player reports that it is playing, so keys sent afterwards meet a running
  // demo. The window's id and geometry are stored for the helpers and tests that follow.
  void start(const std::vector<std::string>& args) {
    player = std::make_unique<player_process>(
        folder.path(), display.name(),
        std::vector<std::string>{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()}, args);
    window = wait_for_window(display.name(), window_pattern, patience);
    ASSERT_FALSE(window.empty()) << player->stdout_text() << player->stderr_text();
    area = window_geometry(display.name(), window);
    ASSERT_TRUE(player->wait_for_line("watch: playing . from", patience)) << player->stdout_text();
  }

  // Looks at the middle column, a quarter of the way down: 160, 45 in a 320 x 180 window. The wait
  // is bounded, so callers still compare the returned colour with the one they expect.
  rgb centre(rgb expected) {
    return wait_for_colour(display, area.x + area.width / 2, area.y + area.height / 4, expected, patience);
  }

  void key(const std::string& name) { press_key(display.name(), window, name); }

  // Samples the device is handed from now on, once `seconds` of them are
  // captured (bounded wait).
  std::vector<float> next_samples(double seconds) {
    // What was handed before this moment may still be on its way to the
    // file: two buffers are left out.
    const std::size_t skip = 2 * 4096 * sizeof(float);
    // Offsets are in bytes. The skip is 8192 floats, 32768 bytes, or about 0.19 s at 44100 samples
    // a second.
    const std::size_t from = size_of(capture) + skip;
    // For 0.2 s this is 8820 samples, 35280 bytes beyond the skipped part.
    const std::size_t wanted = from + static_cast<std::size_t>(seconds * rate) * sizeof(float);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    // On a timeout the loop just ends, and the caller may get fewer samples than it asked for.
    while (size_of(capture) < wanted && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return captured_samples(capture, from);
  }

  // Members are destroyed in reverse order, so the player goes before the folder it runs in and
  // the display it draws on. The capture path also needs the folder to be built first.
  private_display display{640, 400};
  temp_folder folder{"transport"};
  fs::path capture = folder.path() / "capture.raw";
  std::unique_ptr<player_process> player;
  std::string window;
  rect area;
};

TEST_F(watch_transport, seeks_move_the_picture_and_the_music_together) {
  start({"watch", "--at", "1"});
  EXPECT_TRUE(near(centre(red), red));

  key("shift+Right");  // ten seconds on: item d, and the music's tone of that second
  ASSERT_TRUE(player->wait_for_line("watch: seek to ", patience)) << player->stdout_text();
  // With a seek to 11.40 the frequency check expects 300 + 50 * 11.7 = 885 Hz; the tone of second
  // 11, 850 Hz, is within the 60 allowed.
  std::vector<float> heard = next_samples(0.2);
  const double forward = time_in(player->stdout_text(), "watch: seek to ");
  // Playback began at 1 and ran on until the key arrived, so 11 is the least the seek can reach.
  EXPECT_GE(forward, 11.0);
  EXPECT_NE(player->stdout_text().find(" (d)"), std::string::npos);
  // The samples start a few buffers after the seek.
  EXPECT_NEAR(zero_crossing_frequency(heard, 0, rate / 5, rate), 300 + 50 * (forward + 0.3), 60.0);
  EXPECT_TRUE(near(centre(yellow), yellow));

  key("Home");
  ASSERT_TRUE(player->wait_for_line("watch: seek to 0.00 (a)", patience)) << player->stdout_text();
  heard = next_samples(0.2);
  EXPECT_NEAR(zero_crossing_frequency(heard, 0, rate / 5, rate), 300 + 50 * 0.3, 60.0);
  EXPECT_TRUE(near(centre(red), red));

  // Paused, the seeks land exactly where asked.
  key("space");
  ASSERT_TRUE(player->wait_for_line("watch: paused at ", patience));
  // Being paused matters here: the time stays at 6.00, so the one-second step back that follows
  // gives exactly 5.00.
  key("End");  // the start of the last item
  ASSERT_TRUE(player->wait_for_line("watch: seek to 6.00 (", patience)) << player->stdout_text();
  key("Left");
  ASSERT_TRUE(player->wait_for_line("watch: seek to 5.00 (c)", patience)) << player->stdout_text();
  EXPECT_TRUE(near(centre(blue), blue));
  // Item c is entered in its middle by a backward seek, yet is announced with its own bounds, 4
  // and 6, beside the time sought, 5.
  const std::string text = player->stdout_text();
  EXPECT_NE(text.find("- adding effect: c; start=4; end=6 at time: 5\n"), std::string::npos) << text;
  key("Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

TEST_F(watch_transport, pause_holds_picture_and_music_and_a_loop_wraps) {
  start({"watch", "--at", "2.5"});
  EXPECT_TRUE(near(centre(green), green));
  key("space");
  ASSERT_TRUE(player->wait_for_line("watch: paused at ", patience)) << player->stdout_text();
  const double paused_at = time_in(player->stdout_text(), "watch: paused at ");
  // The bytes next_samples skips keep the last music from before the pause out of the silence
  // check.
  const std::vector<float> silence = next_samples(0.5);
  EXPECT_LT(loudest(silence, 0, rate / 2), 0.01f) << "the music stopped";
  const screenshot before = take_screenshot(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const screenshot after = take_screenshot(display);
  EXPECT_EQ(before.pixels, after.pixels) << "a paused demo draws the same time";

  key("space");
  ASSERT_TRUE(player->wait_for_line("watch: playing from ", patience));
  // Resuming must go on from the paused time, not from where the music would have been by now.
  EXPECT_NEAR(time_in(player->stdout_text(), "watch: playing from "), paused_at, 0.02);
  const std::vector<float> again = next_samples(0.2);
  EXPECT_GT(loudest(again, 0, rate / 5), 0.2f);

  // A loop from about 3 to about 4.5 wraps back into item b.
  key("bracketleft");
  // The player runs on during this sleep, which gives the loop its length.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  key("bracketright");
  ASSERT_TRUE(player->wait_for_line("watch: loop ", patience)) << player->stdout_text();
  // Digits must follow the prefix, so this reads the loop's first time.
  const double loop_start = time_in(player->stdout_text(), "watch: loop ");
  // No seeking key has been pressed in this test, so this line can only come from the loop
  // wrapping.
  ASSERT_TRUE(player->wait_for_line("watch: seek to", patience)) << player->stdout_text();
  EXPECT_NEAR(time_in(player->stdout_text(), "watch: seek to "), loop_start, 0.01);
  key("backslash");
  EXPECT_TRUE(player->wait_for_line("watch: loop cleared", patience));
  key("Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

TEST_F(watch_transport, the_overlay_shows_hides_and_seeks_by_a_click_on_its_strip) {
  start({"watch", "--at", "6.5"});
  EXPECT_TRUE(near(centre(yellow), yellow));
  key("space");
  ASSERT_TRUE(player->wait_for_line("watch: paused at ", patience));
  // The reference for the pixels below the bar, taken while paused and before the overlay is asked
  // for.
  const screenshot hidden = take_screenshot(display);

  key("Tab");
  // The overlay is a bar across the top of the window, 64 pixels high; the
  // rest is the demo's frame unchanged.
  const int within = area.y + 20;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
  screenshot shown = take_screenshot(display);
  // The key takes effect some frames later, so screenshots are repeated until the pixel inside the
  // bar is no longer the demo's yellow.
  while (near(shown.at(area.x + area.width / 2, within), yellow) && std::chrono::steady_clock::now() < end) {
    shown = take_screenshot(display);
  }
  EXPECT_FALSE(near(shown.at(area.x + area.width / 2, within), yellow)) << "the overlay shows";
  EXPECT_FALSE(near(shown.at(area.x + 2, area.y + 62), yellow)) << "the bar is 64 pixels high";
  EXPECT_FALSE(near(shown.at(area.x + area.width - 3, area.y + 2), yellow)) << "the bar is as wide as the window";
  // Starts at row 64, the first below the bar, and samples a coarse grid. The tolerance of 0 asks
  // for identical pixels.
  for (int y = area.y + 64; y < area.y + area.height; y += 7) {
    for (int x = area.x; x < area.x + area.width; x += 11) {
      ASSERT_TRUE(near(shown.at(x, y), hidden.at(x, y), 0)) << x << "," << y;
    }
  }

  // A click on the strip three quarters along seeks to three quarters of 20.
  const int strip_y = area.y + 40;
  // The strip is inset 8 pixels at each side: in a window 320 wide the click is at 8 + 304 * 3 / 4
  // = 236, and 228 / 304 of 20 seconds is 15.
  const int strip_x = area.x + 8 + (area.width - 16) * 3 / 4;
  run_on(display.name(), "xdotool mousemove " + std::to_string(strip_x) + " " + std::to_string(strip_y) +
                             " click 1");
  ASSERT_TRUE(player->wait_for_line("watch: seek to ", patience)) << player->stdout_text();
  EXPECT_NEAR(time_in(player->stdout_text(), "watch: seek to "), 15.0, 1.0);

  key("Tab");
  const auto hide_end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
  screenshot again = take_screenshot(display);
  while (!near(again.at(area.x + area.width / 2, within), yellow) &&
         std::chrono::steady_clock::now() < hide_end) {
    again = take_screenshot(display);
  }
  EXPECT_TRUE(near(again.at(area.x + area.width / 2, within), yellow)) << "the overlay hides";
  key("Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

TEST_F(watch_transport, f_fills_the_screen_and_gives_the_window_back) {
  if (windows_player()) {
    GTEST_SKIP() << "under Wine the full-screen monitor is Wine's desktop (the run's 1920x1080 screen), "
                    "not this test's display";
  }
  start({"watch", "--at", "6.5"});
  EXPECT_TRUE(near(centre(yellow), yellow));
  // Polls until the geometry satisfies the predicate, and returns the last one seen even on a
  // timeout, so the expectations after it report the actual size.
  const auto geometry_becomes = [this](auto wanted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    rect now = window_geometry(display.name(), window);
    while (!wanted(now) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      now = window_geometry(display.name(), window);
    }
    return now;
  };

  key("f");
  // 640 x 400 is the size the fixture gives its private display.
  const rect full = geometry_becomes([](const rect& r) { return r.width == 640 && r.height == 400; });
  EXPECT_EQ(full.width, 640);
  EXPECT_EQ(full.height, 400);
  // The demo draws over the whole screen, far corners included.
  EXPECT_TRUE(near(wait_for_colour(display, 636, 396, yellow, patience), yellow));
  EXPECT_TRUE(near(wait_for_colour(display, 3, 3, yellow, patience), yellow));

  key("f");
  const rect back = geometry_becomes([](const rect& r) { return r.width == 320 && r.height == 180; });
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.height, 180);
  // The position is taken from the new geometry, as the window need not return to where start()
  // found it.
  EXPECT_TRUE(near(wait_for_colour(display, back.x + 160, back.y + 90, yellow, patience), yellow));
  key("Escape");
  EXPECT_TRUE(player->wait_exit(patience));
}

TEST_F(watch_transport, frames_with_the_overlay_hidden_are_the_players_frames) {
  // Pictures that vary over the window but not in time, so that frames of
  // the two programs at different moments must still be equal: one computed
  // per pixel, and one of constants alone, which a software renderer may
  // draw along a path of its own when the window has no depth buffer.
  struct picture {
    const char* shader;
    // Expected near the window's top left, to tell that the picture is drawn. gl_FragCoord counts
    // from the bottom, so uv is about (0, 1) there and the first shader gives (0, 1, 1). For the
    // second, 0.3, 0.7 and 0.51 of 255 round to 77, 179 and 130.
    rgb corner;
  };
  const picture pictures[] = {
      {R"(#version 420 core
uniform vec2 iRes;
out vec4 outColor;
void main() { vec2 uv = gl_FragCoord.xy / vec2(320.0, 180.0); outColor = vec4(uv, 1.0 - uv.x, 1.0); }
)",
       rgb{0, 255, 255}},
      {R"(#version 420 core
out vec4 outColor;
void main() { outColor = vec4(0.3, 0.7, 0.51, 1.0); }
)",
       rgb{77, 179, 130}},
  };
  // Replaces the fixture's flow with one item over the whole time, so both programs show the same
  // scene whenever they are looked at.
  folder.write("data/demo.json", R"({ "configuration": { "nativeScreen": false, "windowed": true,
      "width": 320, "height": 180, "defaultMusic": "steps" },
    "assets": { "music": [ { "ref": "steps", "path": "data/steps.wav" } ] },
    "flow": [ { "start": 0, "end": 20, "effect": "single_shader", "effectName": "g",
                "src": "data/picture.fs" } ] })");
  // Reads each third pixel in both directions, relative to the window's own position, so two
  // windows can be compared wherever they stand.
  const auto window_pixels = [this](const std::string& id) {
    const rect r = window_geometry(display.name(), id);
    screenshot shot = take_screenshot(display);
    std::vector<rgb> pixels;
    for (int y = r.y; y < r.y + r.height; y += 3) {
      for (int x = r.x; x < r.x + r.width; x += 3) pixels.push_back(shot.at(x, y));
    }
    return pixels;
  };
  // Exact equality, without the tolerance of near(); windows of different sizes count as
  // different.
  const auto same = [](const std::vector<rgb>& a, const std::vector<rgb>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    }
    return true;
  };

  for (const picture& shown : pictures) {
    folder.write("data/picture.fs", shown.shader);
    std::vector<rgb> played;
    {
      // This player lives in its own block and has exited before the watch player starts: both
      // windows match the same title pattern, and the search must find the right one.
      player_process plain(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"});
      const std::string id = wait_for_window(display.name(), window_pattern, patience);
      ASSERT_FALSE(id.empty());
      ASSERT_TRUE(plain.wait_for_line("- adding effect: g", patience));
      const rect r = window_geometry(display.name(), id);
      // Only a wait; the pixel comparison below gives the verdict.
      wait_for_colour(display, r.x + 2, r.y + 2, shown.corner, patience);
      played = window_pixels(id);
      press_key(display.name(), id, "Escape");
      ASSERT_TRUE(plain.wait_exit(patience));
    }
    start({"watch", "--at", "3"});
    wait_for_colour(display, area.x + 2, area.y + 2, shown.corner, patience);
    const std::vector<rgb> watched = window_pixels(window);
    EXPECT_TRUE(same(played, watched)) << "the watch frame differs from the player's: " << shown.shader;
    // The next round looks for a window by title again, so this one must be gone first.
    key("Escape");
    EXPECT_TRUE(player->wait_exit(patience));
  }
}

}  // namespace
