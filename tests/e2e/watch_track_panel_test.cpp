// The track panel of `kestrune watch` end to end: keys typed into the real
// binary's window with xdotool, the picture read back from the screen, the
// saved track files decoded, and `kestrune capture` of the saved demo.
// Tracks red, green and blue give the picture's colour; 4 rows a second.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"
#include "e2e/x_close_request.h"
#include "e2e/x_cover_window.h"
#include "sync/track_file.h"

using namespace e2e;

namespace {

const char* const window_pattern = "^Kestrune Demo Engine";
constexpr double patience = 20.0;
constexpr double rows_per_second = 4.0;

std::string bytes_as_text(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = bytes_of(file);
  return std::string(bytes.begin(), bytes.end());
}

std::string keys_text(const std::vector<sync_key>& keys) {
  std::string text;
  for (const sync_key& key : keys) {
    text += (text.empty() ? "" : " ") + std::to_string(key.row) + ":" + std::to_string(key.value).substr(0, 5) + ":" +
            std::to_string(key.interpolation);
  }
  return text;
}

// The last time a status line names: "watch: paused at 7.50" -> 7.5.
double last_time_after(const std::string& text, const std::string& prefix) {
  const std::regex pattern(prefix + R"((\d+\.\d\d))");
  std::string last;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    last = (*it)[1];
  }
  return last.empty() ? -1.0 : std::stod(last);
}

// The cursor's cell: a run of its colour starting at (x, y).
bool cursor_cell_at(const screenshot& shot, int x, int y) {
  for (int run = 0; run < 30; ++run) {
    if (!near(shot.at(std::min(x + run, shot.width - 1), y), {170, 60, 50}, 6)) return false;
  }
  return true;
}

bool cursor_cell_within(const screenshot& shot, const rect& within) {
  for (int y = within.y; y < within.y + within.height; ++y) {
    for (int x = within.x; x < within.x + within.width; ++x) {
      if (cursor_cell_at(shot, x, y)) return true;
    }
  }
  return false;
}

int pixels_changed(const screenshot& before, const screenshot& after, const rect& within) {
  int changed = 0;
  for (int y = within.y; y < within.y + within.height; ++y) {
    for (int x = within.x; x < within.x + within.width; ++x) {
      if (!near(before.at(x, y), after.at(x, y), 0)) ++changed;
    }
  }
  return changed;
}

class track_panel_e2e : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    ASSERT_TRUE(write_tone(folder, "data/tone.wav", 30, 440));
    // gl_FragCoord keeps Mesa's llvmpipe off its linear fast path, which
    // reads every float uniform of so simple a shader as the first one.
    folder.write("data/scene.fs",
                 "#version 420 core\nout vec4 outColor;\nuniform float red;\nuniform float green;\nuniform float blue;\n"
                 "void main() { outColor = vec4(red, green, blue + min(gl_FragCoord.x, 0.0), 1.0); }\n");
    folder.write("data/demo.json", R"({ "configuration": { "nativeScreen": false, "windowed": true,
      "width": 640, "height": 360, "defaultMusic": "tone" },
    "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ] },
    "sync": { "rowsPerSecond": 4, "path": "data/sync/demo", "tracks": ["red", "green", "blue"] },
    "flow": [ { "start": 0, "end": 30, "effect": "single_shader", "effectName": "scene", "src": "data/scene.fs" } ] })");
  }

  void start(const std::vector<std::string>& args = {"watch"}) {
    player = std::make_unique<player_process>(folder.path(), display.name(),
                                              std::vector<std::string>{"SDL_AUDIODRIVER=dummy"}, args);
    window = wait_for_window(display.name(), window_pattern, patience);
    ASSERT_FALSE(window.empty()) << player->stdout_text() << player->stderr_text();
    area = window_geometry(display.name(), window);
    ASSERT_TRUE(player->wait_for_line("watch: playing . from", patience)) << player->stdout_text();
    ASSERT_EQ(player->stdout_text().find("did not load"), std::string::npos) << player->stderr_text();
  }

  // Paused at row 0 with the panel open.
  void open_panel_paused() {
    keys({"space"});
    ASSERT_TRUE(player->wait_for_line("watch: paused at ", patience)) << player->stdout_text();
    keys({"Home"});
    ASSERT_TRUE(player->wait_for_line("watch: seek to 0.00", patience)) << player->stdout_text();
    keys({"t"});
  }

  void keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) press_key(display.name(), window, name);
  }

  // The demo's picture, left of the panel, shows `expected` (bounded wait).
  bool picture_is(rgb expected) {
    const rgb seen = wait_for_colour(display, area.x + area.width / 8, area.y + area.height / 2, expected, patience);
    if (near(seen, expected, 12)) return true;
    std::cerr << "picture: " << seen.r << " " << seen.g << " " << seen.b << "\n";
    return false;
  }

  std::vector<sync_key> saved_keys(const std::string& track) {
    std::vector<sync_key> keys;
    std::string problem;
    EXPECT_TRUE(decode_track_file(bytes_of(folder.path() / ("data/sync/demo_" + track + ".track")), keys, problem))
        << track << ": " << problem;
    return keys;
  }

  // The first place within `within` (row by row from the top) where
  // `test(shot, x, y)` holds, on screenshots taken until it shows or the
  // time is up (the panel is drawn a few frames after its key).
  template <typename predicate>
  bool find_on_screen(const rect& within, predicate test, int& x, int& y) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    do {
      const screenshot shot = take_screenshot(display);
      for (y = within.y; y < within.y + within.height; ++y) {
        for (x = within.x; x < within.x + within.width; ++x) {
          if (test(shot, x, y)) return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  void quit() {
    keys({"Escape"});
    EXPECT_TRUE(player->wait_exit(patience)) << player->stdout_text();
    EXPECT_EQ(player->exit_status(), 0);
  }

  // Room for the window widened by the panel on its right.
  private_display display{1024, 600};
  temp_folder folder{"track-panel"};
  std::unique_ptr<player_process> player;
  std::string window;
  rect area;
};

TEST_F(track_panel_e2e, keys_typed_cycled_deleted_copied_biased_undone_and_saved_play_in_watch_and_capture) {
  start();
  open_panel_paused();
  // Typed while paused: the next frame shows it.
  keys({"1", "Return"});
  EXPECT_TRUE(picture_is({255, 0, 0}));
  keys({"Down", "Down", "Down", "Down", "0", "period", "5", "Return"});
  ASSERT_TRUE(player->wait_for_line("watch: seek to 1.00", patience)) << player->stdout_text();
  EXPECT_TRUE(picture_is({128, 0, 0}));
  // Row 0 becomes linear: row 2 is half way from 1 to 0.5.
  keys({"Home", "i", "Down", "Down"});
  ASSERT_TRUE(player->wait_for_line("watch: seek to 0.50", patience)) << player->stdout_text();
  EXPECT_TRUE(picture_is({191, 0, 0}));
  // A green key set and deleted again.
  keys({"Right", "1", "Return"});
  EXPECT_TRUE(picture_is({191, 255, 0}));
  keys({"Delete"});
  EXPECT_TRUE(picture_is({191, 0, 0}));
  // Red's rows 0 to 4 copied onto blue from row 0: blue is red's curve.
  keys({"Left", "Home", "shift+Down", "shift+Down", "shift+Down", "shift+Down", "ctrl+c", "Right", "Right", "Home",
        "ctrl+v", "Down", "Down"});
  EXPECT_TRUE(picture_is({191, 0, 191}));
  // Blue's key on row 4 biased by -0.1 and by +1 (undone), then undone
  // and redone.
  keys({"Down", "Down", "s"});
  EXPECT_TRUE(picture_is({128, 0, 102}));
  keys({"e"});
  EXPECT_TRUE(picture_is({128, 0, 255}));
  keys({"ctrl+z"});
  EXPECT_TRUE(picture_is({128, 0, 102}));
  keys({"ctrl+z"});
  EXPECT_TRUE(picture_is({128, 0, 128}));
  keys({"ctrl+y"});
  EXPECT_TRUE(picture_is({128, 0, 102}));

  keys({"ctrl+s"});
  ASSERT_TRUE(player->wait_for_line("watch: tracks saved (2 files)", patience)) << player->stdout_text();
  EXPECT_EQ(keys_text(saved_keys("red")), "0:1.000:1 4:0.500:0");
  EXPECT_EQ(keys_text(saved_keys("blue")), "0:1.000:1 4:0.400:0");
  EXPECT_FALSE(fs::exists(folder.path() / "data/sync/demo_green.track")) << "green has no edit left";
  EXPECT_FALSE(fs::exists(folder.path() / "data/sync/demo_red.track.panel-saving"));
  // Watch does not read its own save again.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(player->stdout_text().find("watch: reloaded"), std::string::npos) << player->stdout_text();
  EXPECT_TRUE(picture_is({128, 0, 102}));
  // Saved, ESC quits at once.
  quit();

  // The saved files in `kestrune capture`: on a key, between keys and after
  // the last. (Capture is Linux-only.)
  if (windows_player()) return;
  const fs::path video = folder.path() / "edited.mp4";
  player_process capture(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                         {"capture", "-o", video.string(), "--fps", "4", "--from", "0", "--to", "2"});
  ASSERT_TRUE(capture.wait_exit(120));
  ASSERT_EQ(capture.exit_status(), 0) << capture.stderr_text();
  const capture_test::decoded_media media = capture_test::decode_media(video.string());
  ASSERT_TRUE(media.ok);
  ASSERT_GE(media.frames.size(), 7u);
  struct frame_case {
    std::size_t frame;  // at 4 fps, frame n is row n
    int red, blue;
  };
  for (const frame_case& c : {frame_case{0, 255, 255}, frame_case{2, 191, 179}, frame_case{4, 128, 102},
                              frame_case{6, 128, 102}}) {
    const capture_test::rgb_pixel pixel = media.pixel(c.frame, media.width / 2, media.height / 2);
    EXPECT_NEAR(pixel.r, c.red, 12) << "frame " << c.frame;
    EXPECT_NEAR(pixel.g, 0, 12) << "frame " << c.frame;
    EXPECT_NEAR(pixel.b, c.blue, 12) << "frame " << c.frame;
  }
}

TEST_F(track_panel_e2e, unsaved_edits_hold_back_the_first_escape_and_outlive_a_file_changed_on_disk) {
  start();
  open_panel_paused();
  keys({"1", "Return"});
  EXPECT_TRUE(picture_is({255, 0, 0}));
  keys({"Escape"});
  ASSERT_TRUE(player->wait_for_line("watch: tracks have unsaved edits: ESC again quits", patience))
      << player->stdout_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(player->running());
  EXPECT_FALSE(fs::exists(folder.path() / "data/sync")) << "nothing written";

  // The file changes on disk: the edit stays, and watch says so.
  const std::vector<std::uint8_t> other = encode_track_file({{0, 0.25f, 0}});
  folder.write("data/sync/demo_red.track", std::string(other.begin(), other.end()));
  ASSERT_TRUE(player->wait_for_line("watch: \"data/sync/demo_red.track\" changed on disk; the panel keeps", patience))
      << player->stdout_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(picture_is({255, 0, 0}));
  EXPECT_EQ(bytes_of(folder.path() / "data/sync/demo_red.track"), other) << "the file is left alone";
  // A full reload keeps the edit too.
  keys({"r"});
  ASSERT_TRUE(player->wait_for_line("watch: full reload at ", patience)) << player->stdout_text();
  EXPECT_TRUE(picture_is({255, 0, 0}));

  keys({"ctrl+s"});
  ASSERT_TRUE(player->wait_for_line("watch: tracks saved (1 files)", patience)) << player->stdout_text();
  EXPECT_EQ(keys_text(saved_keys("red")), "0:1.000:0");
  quit();
}

// Closing the window is held back as the first ESC is: the window's close
// button (a window manager's close request) with unsaved edits says so and
// leaves watch running; a second request quits without writing.
TEST_F(track_panel_e2e, unsaved_edits_hold_back_the_first_close_request_of_the_window) {
  start();
  open_panel_paused();
  keys({"1", "Return"});
  EXPECT_TRUE(picture_is({255, 0, 0}));
  ASSERT_TRUE(send_close_request(display.name(), window));
  ASSERT_TRUE(player->wait_for_line("watch: tracks have unsaved edits: ESC again quits", patience))
      << player->stdout_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(player->running());
  ASSERT_TRUE(send_close_request(display.name(), window));
  EXPECT_TRUE(player->wait_exit(patience)) << player->stdout_text();
  EXPECT_EQ(player->exit_status(), 0);
  EXPECT_FALSE(fs::exists(folder.path() / "data/sync")) << "nothing written";
}

TEST_F(track_panel_e2e, the_cursor_row_follows_the_playhead_while_playing) {
  start();
  keys({"t"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // Enter alone sets a key at the cursor row with the value there; the
  // cursor stood where the demo was paused.
  keys({"space"});
  ASSERT_TRUE(player->wait_for_line("watch: paused at ", patience)) << player->stdout_text();
  const double paused_at = last_time_after(player->stdout_text(), "watch: paused at ");
  ASSERT_GT(paused_at, 1.0);
  keys({"Return", "ctrl+s"});
  ASSERT_TRUE(player->wait_for_line("watch: tracks saved (1 files)", patience)) << player->stdout_text();
  const std::vector<sync_key> keys_saved = saved_keys("red");
  ASSERT_EQ(keys_saved.size(), 1u);
  // The line rounds to hundredths: the row of the time, give or take that.
  EXPECT_NEAR(static_cast<double>(keys_saved[0].row), std::floor(paused_at * rows_per_second), 1.0);
  quit();
}

// The bar and the track panel are drawn apart, each when what it shows
// changes: while playing both move on, the running time and the rows, and
// neither drawing wipes the other's pixels.
TEST_F(track_panel_e2e, the_bar_and_the_panel_both_move_on_while_playing_and_neither_wipes_the_other) {
  start();
  // Tab first: the panel, once shown, takes it to move between tracks.
  keys({"Tab", "t"});
  const rect time_line{area.x, area.y, area.width, 24};
  const rect panel{area.x + area.width, area.y + area.height / 3, 320, area.height / 3};
  int x = 0;
  int y = 0;
  ASSERT_TRUE(find_on_screen(panel, cursor_cell_at, x, y)) << "no cursor cell";
  std::vector<screenshot> shots;
  for (int shot = 0; shot < 4; ++shot) {
    // More than two rows apart, and a new running time.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    shots.push_back(take_screenshot(display));
  }
  for (std::size_t i = 1; i < shots.size(); ++i) {
    EXPECT_GT(pixels_changed(shots[i - 1], shots[i], time_line), 0) << "the running time stood still, shot " << i;
    EXPECT_GT(pixels_changed(shots[i - 1], shots[i], panel), 0) << "the rows stood still, shot " << i;
    EXPECT_TRUE(cursor_cell_within(shots[i], panel)) << "the cursor cell is gone, shot " << i;
  }
  quit();
}

// While nothing beside the picture changes, a software renderer's frames put
// the picture alone on the screen; pixels of the panel that the window
// system lost meanwhile are drawn again all the same.
TEST_F(track_panel_e2e, the_panel_comes_back_after_another_window_covered_it) {
  start();
  open_panel_paused();
  const rect panel{area.x + area.width, area.y, 320, area.height};
  int x = 0;
  int y = 0;
  ASSERT_TRUE(find_on_screen(panel, cursor_cell_at, x, y)) << "no cursor cell";
  ASSERT_TRUE(cover_for_a_moment(display.name(), panel.x, panel.y, panel.width, panel.height));
  EXPECT_TRUE(find_on_screen(panel, cursor_cell_at, x, y)) << "the panel stayed covered";
  EXPECT_TRUE(picture_is({0, 0, 0}));
  quit();
}

TEST_F(track_panel_e2e, a_save_that_would_write_outside_the_demo_folder_writes_nothing) {
  std::string text = bytes_as_text(folder.path() / "data/demo.json");
  text.replace(text.find("data/sync/demo"), 14, "../outside/demo");
  folder.write("data/demo.json", text);
  start();
  open_panel_paused();
  keys({"1", "Return", "ctrl+s"});
  ASSERT_TRUE(player->wait_for_error_line(
      "watch: track panel: nothing saved: the track file \"../outside/demo_red.track\" would be outside the demo's folder",
      patience))
      << player->stderr_text();
  EXPECT_FALSE(fs::exists(folder.path().parent_path() / "outside"));
  EXPECT_EQ(player->stdout_text().find("watch: tracks saved"), std::string::npos) << player->stdout_text();
  // The edit is still unsaved.
  keys({"Escape"});
  ASSERT_TRUE(player->wait_for_line("watch: tracks have unsaved edits", patience)) << player->stdout_text();
  keys({"Escape"});
  EXPECT_TRUE(player->wait_exit(patience));
}

TEST_F(track_panel_e2e, a_click_puts_the_cursor_on_a_cell_and_a_key_dragged_in_the_curve_lane_changes_its_value) {
  const std::vector<std::uint8_t> half = encode_track_file({{0, 0.5f, 0}});
  folder.write("data/sync/demo_red.track", std::string(half.begin(), half.end()));
  start();
  open_panel_paused();
  EXPECT_TRUE(picture_is({128, 0, 0}));
  // The panel is beside the picture, in the window widened for it.
  const rect panel{area.x + area.width, area.y, 320, area.height};
  // The cursor's cell (red on row 0), a run of its colour; three lines
  // below it is row 3.
  int x = 0;
  int y = 0;
  ASSERT_TRUE(find_on_screen(panel, cursor_cell_at, x, y)) << "no cursor cell";
  const int line = 13;  // Dear ImGui's default font
  run_on(display.name(), "xdotool mousemove " + std::to_string(x + 10) + " " + std::to_string(y + 3 * line + 4) +
                             " click 1");
  ASSERT_TRUE(player->wait_for_line("watch: seek to 0.75", patience)) << player->stdout_text();
  keys({"Home"});
  ASSERT_TRUE(player->wait_for_line("watch: seek to 0.00 (scene)", patience)) << player->stdout_text();

  // The key on row 0 is the lane's white point; dragged up, its value grows.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(find_on_screen(panel,
                             [](const screenshot& shot, int px, int py) {
                               const rgb c = shot.at(px, py);
                               return c.r >= 250 && c.g >= 250 && c.b >= 250;
                             },
                             x, y))
      << "no key point in the curve lane";
  const std::string at = std::to_string(x) + " " + std::to_string(y + 2);
  run_on(display.name(), "xdotool mousemove " + at + " mousedown 1");
  for (int up = 5; up <= 25; up += 5) {
    run_on(display.name(), "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y + 2 - up));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  run_on(display.name(), "xdotool mouseup 1");
  const rgb seen = wait_for_colour(display, area.x + area.width / 8, area.y + area.height / 2, {255, 0, 0}, 2.0);
  EXPECT_GT(seen.r, 160) << "the drag raised the key";
  keys({"ctrl+s"});
  ASSERT_TRUE(player->wait_for_line("watch: tracks saved (1 files)", patience)) << player->stdout_text();
  const std::vector<sync_key> dragged = saved_keys("red");
  ASSERT_EQ(dragged.size(), 1u);
  EXPECT_EQ(dragged[0].row, 0u);
  EXPECT_GT(dragged[0].value, 0.6f);
  quit();
}

}  // namespace
