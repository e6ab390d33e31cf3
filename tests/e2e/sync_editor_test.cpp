// `kestrune watch --sync` end to end: a stand-in for the sync editor listens
// on a free loopback port and speaks the editor's side of the protocol to
// the real binary; the window's pixels show the track values.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <thread>

#include "capture/media_probe.h"
#include "e2e/e2e_demo.h"
#include "e2e/e2e_support.h"
#include "sync/track_file.h"
#include "unit/sync_editor_bytes.h"
#include "unit/sync_key_text.h"

using namespace e2e;

namespace {

using namespace sync_editor_bytes;
using steady = std::chrono::steady_clock;

steady::time_point deadline(double seconds) {
  return steady::now() + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(seconds));
}

const char* const window_pattern = "^Kestrune Demo Engine";
constexpr double patience = 20.0;

bytes text_bytes(const std::string& text) { return bytes(text.begin(), text.end()); }

// The editor's side: listens on 127.0.0.1 (a free port unless one is
// given) and talks to one demo at a time, every wait bounded.
class editor_stand_in {
public:
  explicit editor_stand_in(std::uint16_t port = 0) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0) {
      return;
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    bound_port = ntohs(address.sin_port);
  }
  ~editor_stand_in() {
    drop_demo();
    if (listener >= 0) ::close(listener);
  }
  editor_stand_in(const editor_stand_in&) = delete;
  editor_stand_in& operator=(const editor_stand_in&) = delete;

  std::uint16_t port() const { return bound_port; }
  std::string address() const { return "127.0.0.1:" + std::to_string(bound_port); }

  bool accept_demo(double seconds) {
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(seconds * 1000)) != 1) return false;
    demo = ::accept(listener, nullptr, nullptr);
    received.clear();
    return demo >= 0;
  }
  void drop_demo() {
    if (demo >= 0) ::close(demo);
    demo = -1;
  }

  bool send(const bytes& data) {
    return ::send(demo, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
  }

  // The next `count` bytes from the demo.
  bytes read(std::size_t count, double seconds = patience) {
    const auto end = deadline(seconds);
    while (received.size() < count && steady::now() < end && fill(end)) {
    }
    const std::size_t taken = std::min(count, received.size());
    bytes out(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(taken));
    received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(taken));
    return out;
  }

  // Greets the demo and checks its greeting and its requests for `tracks`,
  // in order.
  void handshake(const std::vector<std::string>& tracks) {
    EXPECT_EQ(read(19), text_bytes("hello, synctracker!"));
    ASSERT_TRUE(send(text_bytes("hello, demo!")));
    for (const std::string& name : tracks) EXPECT_EQ(read(get_track(name).size()), get_track(name)) << name;
  }

  // The rows the demo sent until one satisfies `wanted` (or the time is up);
  // false when anything but SET_ROW came.
  template <typename predicate>
  bool wait_for_row(predicate wanted, std::uint32_t& row, double seconds = patience) {
    const auto end = deadline(seconds);
    while (steady::now() < end) {
      const bytes command = read(5, std::chrono::duration<double>(end - steady::now()).count());
      if (command.size() < 5) return false;
      if (command[0] != 3) return false;
      row = get_u32(command.data() + 1);
      if (wanted(row)) return true;
    }
    return false;
  }

  // Whatever the demo sends within `seconds`.
  bytes drain(double seconds) {
    const auto end = deadline(seconds);
    while (steady::now() < end && fill(end)) {
    }
    bytes out;
    out.swap(received);
    return out;
  }

  // True once the demo has closed the connection, whatever it sent before
  // (bounded wait).
  bool closed_by_demo(double seconds = patience) {
    const auto end = deadline(seconds);
    std::uint8_t buffer[4096];
    while (steady::now() < end) {
      pollfd waiting{demo, POLLIN, 0};
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - steady::now()).count());
      if (::poll(&waiting, 1, std::max(left, 0)) != 1) continue;
      if (::recv(demo, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
  }

private:
  bool fill(steady::time_point end) {
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - steady::now()).count());
    pollfd waiting{demo, POLLIN, 0};
    if (::poll(&waiting, 1, std::max(left, 0)) != 1) return false;
    std::uint8_t buffer[4096];
    const ssize_t got = ::recv(demo, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    received.insert(received.end(), buffer, buffer + got);
    return true;
  }

  int listener = -1;
  int demo = -1;
  std::uint16_t bound_port = 0;
  bytes received;
};

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The keys of a track file as one line, for comparing and for the log;
// "unreadable" while the file is missing or damaged.
std::string keys_of_file(const fs::path& file) {
  std::vector<sync_key> keys;
  std::string problem;
  if (!fs::exists(file) || !decode_track_file(bytes_of(file), keys, problem)) return "unreadable";
  return keys_text(keys);
}

// True once `file` holds `expected` (bounded wait).
bool file_comes_to_hold(const fs::path& file, const std::vector<sync_key>& expected) {
  const std::string wanted = keys_text(expected);
  const auto end = deadline(patience);
  std::string seen;
  while (steady::now() < end) {
    seen = keys_of_file(file);
    if (seen == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::cerr << file << " holds " << seen.substr(0, 200) << "\n";
  return false;
}

class sync_editor_link : public testing::Test {
protected:
  // Track "red" gives the red, "cam:x" the green, 10 rows a second; the
  // files hold red 0.25 and no green.
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    write_shaders(folder);
    ASSERT_TRUE(write_tone(folder, "data/tone.wav", 2, 440));
    // gl_FragCoord keeps Mesa's llvmpipe off its linear fast path, which
    // reads every float uniform of so simple a shader as the first one.
    folder.write("data/scene.fs", "#version 420 core\nout vec4 outColor;\nuniform float red;\nuniform float cam_x;\n"
                                  "void main() { outColor = vec4(red, cam_x, min(gl_FragCoord.x, 0.0), 1.0); }\n");
    const bytes quarter = encode_track_file({{0, 0.25f, 0}});
    folder.write("data/sync/demo_red.track", std::string(quarter.begin(), quarter.end()));
    folder.write("data/demo.json", description("data/sync/demo"));
  }

  static std::string description(const std::string& path) {
    return R"({ "configuration": { "nativeScreen": false, "windowed": true, "width": 160, "height": 120,
      "defaultMusic": "tone" },
    "assets": { "music": [ { "ref": "tone", "path": "data/tone.wav" } ] },
    "sync": { "rowsPerSecond": 10, "path": ")" + path + R"(", "tracks": ["red", "cam:x"] },
    "flow": [ { "start": 0, "end": 2000, "effect": "single_shader", "effectName": "scene", "src": "data/scene.fs" } ] })";
  }

  void start(const std::string& address) {
    player = std::make_unique<player_process>(folder.path(), display.name(),
                                              std::vector<std::string>{"SDL_AUDIODRIVER=dummy"},
                                              std::vector<std::string>{"watch", "--sync", address});
    window = wait_for_window(display.name(), window_pattern, patience);
    ASSERT_FALSE(window.empty()) << player->stdout_text() << player->stderr_text();
    area = window_geometry(display.name(), window);
    ASSERT_TRUE(player->wait_for_line("watch: playing . from", patience)) << player->stdout_text();
    ASSERT_EQ(player->stdout_text().find("did not load"), std::string::npos) << player->stderr_text();
  }

  // True once the window's centre shows `expected` (bounded wait); the
  // colour seen last goes to the test's log otherwise.
  bool centre_is(rgb expected) {
    const rgb seen = wait_for_colour(display, area.x + area.width / 2, area.y + area.height / 2, expected, patience);
    if (near(seen, expected)) return true;
    std::cerr << "centre: " << seen.r << " " << seen.g << " " << seen.b << "\n";
    return false;
  }

  void quit() {
    press_key(display.name(), window, "Escape");
    EXPECT_TRUE(player->wait_exit(patience));
    EXPECT_EQ(player->exit_status(), 0);
  }

  private_display display{320, 240};
  temp_folder folder{"sync-editor"};
  std::unique_ptr<player_process> player;
  std::string window;
  rect area;
};

TEST_F(sync_editor_link, the_demo_follows_the_editors_keys_rows_and_pause_and_saves_its_tracks) {
  editor_stand_in editor;
  ASSERT_NE(editor.port(), 0);
  start(editor.address());
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x"});
  ASSERT_TRUE(player->wait_for_line("watch: sync editor " + editor.address() + " connected, 2 tracks", patience))
      << player->stdout_text();
  // The editor's keys (none yet) replace the files'.
  const rgb black{0, 0, 0};
  EXPECT_TRUE(centre_is(black));

  ASSERT_TRUE(editor.send(set_key(0, 0, 1.0f, 0)));
  const rgb red{255, 0, 0};
  EXPECT_TRUE(centre_is(red));
  ASSERT_TRUE(editor.send(set_key(1, 0, 1.0f, 0)));
  const rgb yellow{255, 255, 0};
  EXPECT_TRUE(centre_is(yellow));
  ASSERT_TRUE(editor.send(delete_key(1, 0)));
  EXPECT_TRUE(centre_is(red));

  // Playing, the demo's row goes to the editor as it moves.
  std::uint32_t row = 0;
  EXPECT_TRUE(editor.wait_for_row([](std::uint32_t r) { return r >= 5; }, row)) << row;

  ASSERT_TRUE(editor.send({4, 1}));
  ASSERT_TRUE(player->wait_for_line("watch: paused at ", patience)) << player->stdout_text();
  // Row 10000 (1000 s) has a half red; the editor's cursor goes there.
  ASSERT_TRUE(editor.send(set_key(0, 10000, 0.5f, 1)));
  ASSERT_TRUE(editor.send(set_row(10000)));
  ASSERT_TRUE(player->wait_for_line("watch: seek to 1000.00 (scene)", patience)) << player->stdout_text();
  const rgb half{128, 0, 0};
  EXPECT_TRUE(centre_is(half));
  // The row sought to is not sent back, paused nothing moves.
  const bytes quiet = editor.drain(0.5);
  for (std::size_t at = 0; at + 5 <= quiet.size(); at += 5) {
    EXPECT_NE(get_u32(quiet.data() + at + 1), 10000u) << "the editor's own row came back";
  }

  ASSERT_TRUE(editor.send({4, 0}));
  ASSERT_TRUE(player->wait_for_line("watch: playing from 1000.00", patience)) << player->stdout_text();
  EXPECT_TRUE(editor.wait_for_row([](std::uint32_t r) { return r > 10000; }, row)) << row;
  EXPECT_LT(row, 10000u + 200u);

  ASSERT_TRUE(editor.send({5}));
  ASSERT_TRUE(player->wait_for_line("watch: sync tracks saved (2 files)", patience)) << player->stdout_text();
  // The save is in the track file format; reading it back changes nothing
  // and is no edit.
  std::vector<sync_key> keys;
  std::string problem;
  ASSERT_TRUE(decode_track_file(bytes_of(folder.path() / "data/sync/demo_red.track"), keys, problem)) << problem;
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].row, 0u);
  EXPECT_EQ(keys[0].value, 1.0f);
  EXPECT_EQ(keys[1].row, 10000u);
  EXPECT_EQ(keys[1].value, 0.5f);
  EXPECT_EQ(keys[1].interpolation, 1);
  EXPECT_EQ(bytes_of(folder.path() / "data/sync/demo_cam-3Ax.track"), encode_track_file({}));
  EXPECT_FALSE(fs::exists(folder.path() / "data/sync/demo_red.track.saving"));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(player->stdout_text().find("watch: reloaded"), std::string::npos) << player->stdout_text();
  quit();

  // `kestrune capture` renders the saved tracks with the same values: full
  // red at the start, half red at 1000 s.
  for (const auto& [from, expected_red] : {std::pair<const char*, int>{"0", 255}, {"1000", 128}}) {
    const fs::path video = folder.path() / (std::string("at") + from + ".mp4");
    player_process capture(folder.path(), display.name(), {"SDL_AUDIODRIVER=dummy"},
                           {"capture", "-o", video.string(), "--fps", "5", "--from", from, "--to",
                            std::to_string(std::stod(from) + 0.4)});
    ASSERT_TRUE(capture.wait_exit(120));
    ASSERT_EQ(capture.exit_status(), 0) << capture.stderr_text();
    const capture_test::decoded_media media = capture_test::decode_media(video.string());
    ASSERT_TRUE(media.ok);
    ASSERT_FALSE(media.frames.empty());
    const capture_test::rgb_pixel pixel = media.pixel(0, media.width / 2, media.height / 2);
    EXPECT_NEAR(pixel.r, expected_red, 12) << "from " << from;
    EXPECT_NEAR(pixel.g, 0, 12) << "from " << from;
  }
}

TEST_F(sync_editor_link, protocol_errors_and_a_vanished_editor_leave_watch_running_and_it_finds_the_editor_again) {
  // A port no one listens on yet.
  std::uint16_t port = 0;
  {
    editor_stand_in probe;
    port = probe.port();
  }
  ASSERT_NE(port, 0);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  start(address);
  ASSERT_TRUE(player->wait_for_line("watch: sync editor " + address + " not reachable; trying again every 2 s", patience))
      << player->stdout_text();
  const rgb quarter{64, 0, 0};
  EXPECT_TRUE(centre_is(quarter)) << "the files' keys play without an editor";

  auto first = std::make_unique<editor_stand_in>(port);
  editor_stand_in& editor = *first;
  ASSERT_EQ(editor.port(), port);
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x"});
  ASSERT_TRUE(player->wait_for_line("watch: sync editor " + address + " connected, 2 tracks", patience));
  ASSERT_TRUE(editor.send(set_key(0, 0, 1.0f, 0)));
  const rgb red{255, 0, 0};
  EXPECT_TRUE(centre_is(red));

  // The editor holds the keys: a track file changed meanwhile is read and
  // gives way to them.
  const bytes other = encode_track_file({{0, 0.25f, 0}});
  folder.write("data/sync/demo_red.track.swp", std::string(other.begin(), other.end()));
  fs::rename(folder.path() / "data/sync/demo_red.track.swp", folder.path() / "data/sync/demo_red.track");
  ASSERT_TRUE(player->wait_for_line("watch: reloaded data/sync/demo_red.track (sync track red)", patience))
      << player->stdout_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(centre_is(red));

  // A track the demo did not ask for: the connection is dropped, the keys
  // stay, and the demo comes back.
  ASSERT_TRUE(editor.send(set_key(2, 0, 0.0f, 0)));
  ASSERT_TRUE(player->wait_for_error_line("watch: sync editor: the editor named track 2, but 2 tracks were asked for",
                                          patience))
      << player->stderr_text();
  editor.drop_demo();
  EXPECT_TRUE(centre_is(red));
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x"});
  ASSERT_TRUE(editor.send(set_key(0, 0, 1.0f, 0)));
  ASSERT_TRUE(editor.send({7}));
  ASSERT_TRUE(player->wait_for_error_line("watch: sync editor: unknown command 7 from the editor", patience))
      << player->stderr_text();
  editor.drop_demo();

  // Connected once more, the editor goes away (the program quits): one
  // line, and an editor started again on the same port is found.
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x"});
  ASSERT_TRUE(editor.send(set_key(0, 0, 1.0f, 0)));
  EXPECT_TRUE(player->wait_for_line("connected, 2 tracks", patience));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  first.reset();
  ASSERT_TRUE(player->wait_for_line("watch: sync editor lost", patience)) << player->stdout_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  {
    editor_stand_in restarted(port);
    ASSERT_TRUE(restarted.accept_demo(patience));
    ASSERT_EQ(restarted.port(), port);
    restarted.handshake({"red", "cam:x"});
    ASSERT_TRUE(restarted.send(set_key(0, 0, 1.0f, 0)));
    EXPECT_TRUE(centre_is(red));
  }
  EXPECT_TRUE(player->running());
  const std::string output = player->stdout_text();
  // Once before the first editor, once while it was gone; not per attempt.
  EXPECT_EQ(count_of(output, "not reachable"), 2) << output;
  EXPECT_EQ(count_of(output, "connected, 2 tracks"), 4) << output;
  quit();
}

TEST_F(sync_editor_link, the_editors_cursor_moves_the_music_with_the_picture) {
  // Second k of the music is a sine of 300 + 50 k Hz; SDL's disk driver
  // writes what the device is handed.
  constexpr int rate = 44100;
  std::string parts;
  for (int second = 0; second < 12; ++second) {
    const std::string part = "data/part" + std::to_string(second) + ".wav";
    ASSERT_TRUE(write_tone(folder, part, 1.0, 300 + 50 * second));
    parts += " '" + (folder.path() / part).string() + "'";
  }
  run("sox" + parts + " '" + (folder.path() / "data/tone.wav").string() + "' 2>/dev/null");
  const fs::path capture = folder.path() / "capture.raw";
  const auto size_of = [&capture] {
    std::error_code error;
    const auto size = fs::file_size(capture, error);
    return error ? std::size_t{0} : static_cast<std::size_t>(size);
  };
  editor_stand_in editor;
  player = std::make_unique<player_process>(
      folder.path(), display.name(),
      std::vector<std::string>{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()},
      std::vector<std::string>{"watch", "--sync", editor.address()});
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x"});
  ASSERT_TRUE(editor.send(set_key(0, 80, 1.0f, 0)));
  ASSERT_TRUE(editor.send(set_row(85)));
  ASSERT_TRUE(player->wait_for_line("watch: seek to 8.50 (scene)", patience)) << player->stdout_text();
  // What was handed before the seek may still be on its way: two buffers
  // are left out, then a fifth of a second is heard.
  const std::size_t from = size_of() + 2 * 4096 * sizeof(float);
  const std::size_t wanted = from + rate / 5 * sizeof(float);
  const auto end = deadline(patience);
  while (size_of() < wanted && steady::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::vector<float> heard = captured_samples(capture, from);
  EXPECT_NEAR(zero_crossing_frequency(heard, 0, rate / 5, rate), 300 + 50 * (8.5 + 0.3), 60.0);
  window = wait_for_window(display.name(), window_pattern, patience);
  ASSERT_FALSE(window.empty());
  area = window_geometry(display.name(), window);
  const rgb red{255, 0, 0};
  EXPECT_TRUE(centre_is(red));
  quit();
}

TEST_F(sync_editor_link, keys_in_any_order_and_in_one_burst_give_the_track_of_keys_in_order) {
  editor_stand_in editor;
  start(editor.address());
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x"});
  ASSERT_TRUE(player->wait_for_line("connected, 2 tracks", patience)) << player->stdout_text();
  const fs::path red_file = folder.path() / "data/sync/demo_red.track";

  // More keys than one frame reads, each order sent in one go and saved.
  constexpr std::uint32_t count = 30000;
  std::vector<std::uint32_t> ascending(count);
  std::iota(ascending.begin(), ascending.end(), 0u);
  std::vector<std::uint32_t> descending(ascending.rbegin(), ascending.rend());
  std::vector<std::uint32_t> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  std::vector<sync_key> in_order;
  for (const std::uint32_t row : ascending) {
    in_order.push_back({row, static_cast<float>(row) * 0.25f, static_cast<std::uint8_t>(row % 4)});
  }
  struct order_case {
    const char* name;
    const std::vector<std::uint32_t>& rows;
  };
  for (const order_case& c : {order_case{"ascending", ascending}, order_case{"descending", descending},
                              order_case{"random", shuffled}}) {
    bytes burst;
    for (const std::uint32_t row : c.rows) {
      const bytes key = set_key(0, row, static_cast<float>(row) * 0.25f, static_cast<std::uint8_t>(row % 4));
      burst.insert(burst.end(), key.begin(), key.end());
    }
    burst.push_back(5);
    ASSERT_TRUE(editor.send(burst)) << c.name;
    EXPECT_TRUE(file_comes_to_hold(red_file, in_order)) << c.name;
    // All deleted again, in the same order.
    burst.clear();
    for (const std::uint32_t row : c.rows) {
      const bytes removal = delete_key(0, row);
      burst.insert(burst.end(), removal.begin(), removal.end());
    }
    burst.push_back(5);
    ASSERT_TRUE(editor.send(burst)) << c.name;
    EXPECT_TRUE(file_comes_to_hold(red_file, {})) << c.name;
  }

  // Edits of one row in one burst: the last counts. A save in the middle of
  // it holds the keys before it, not those after.
  bytes burst;
  for (const bytes& command : {set_key(0, 5, 0.5f, 0), set_key(0, 3, 1.0f, 0), delete_key(0, 5),
                               set_key(0, 1, 0.25f, 1), set_key(0, 3, 0.75f, 2), bytes{5}, set_key(0, 9, 2.0f, 0)}) {
    burst.insert(burst.end(), command.begin(), command.end());
  }
  ASSERT_TRUE(editor.send(burst));
  EXPECT_TRUE(file_comes_to_hold(red_file, {{1, 0.25f, 1}, {3, 0.75f, 2}}));
  ASSERT_TRUE(editor.send({5}));
  EXPECT_TRUE(file_comes_to_hold(red_file, {{1, 0.25f, 1}, {3, 0.75f, 2}, {9, 2.0f, 0}}));
  // The demo's track has them too: paused at row 2, half way from 0.25 to
  // 0.75.
  ASSERT_TRUE(editor.send({4, 1}));
  ASSERT_TRUE(editor.send(set_row(2)));
  EXPECT_TRUE(centre_is(rgb{128, 0, 0}));

  // An editor that saves and quits at once: what it sent before it went
  // away still counts.
  bytes last = set_key(0, 20, 3.0f, 0);
  last.push_back(5);
  ASSERT_TRUE(editor.send(last));
  editor.drop_demo();
  EXPECT_TRUE(file_comes_to_hold(red_file, {{1, 0.25f, 1}, {3, 0.75f, 2}, {9, 2.0f, 0}, {20, 3.0f, 0}}));
  EXPECT_TRUE(player->wait_for_line("watch: sync editor lost", patience)) << player->stdout_text();
  quit();
}

TEST_F(sync_editor_link, the_status_lines_say_what_answered_on_the_port_and_when_the_tracks_changed) {
  editor_stand_in peer;
  start(peer.address());
  const std::string prefix = "watch: sync editor " + peer.address();
  const bytes greeting = text_bytes("hello, synctracker!");
  // Something else listening on the port: it was reached, but it is no
  // editor; said once, though tried again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(peer.accept_demo(patience)) << attempt;
    EXPECT_EQ(peer.read(greeting.size()), greeting);
    ASSERT_TRUE(peer.send(text_bytes("HTTP/1.1 400 Bad Request\r\n\r\n")));
    EXPECT_TRUE(peer.closed_by_demo()) << "the demo did not close the connection";
    peer.drop_demo();
  }
  const std::string not_an_editor =
      prefix + " answered, but is not a sync editor (it did not greet with \"hello, demo!\"); trying again every 2 s";
  ASSERT_TRUE(player->wait_for_line(not_an_editor, patience)) << player->stdout_text();

  // A peer that takes the connection and says nothing: given up after a
  // few seconds, with a line, and tried again.
  ASSERT_TRUE(peer.accept_demo(patience));
  EXPECT_EQ(peer.read(greeting.size()), greeting);
  ASSERT_TRUE(player->wait_for_line(prefix + " accepted the connection but did not greet within 5 s; trying again every 2 s",
                                    patience))
      << player->stdout_text();
  EXPECT_TRUE(peer.closed_by_demo()) << "the demo did not close the connection";
  peer.drop_demo();
  // One that closes it at once.
  ASSERT_TRUE(peer.accept_demo(patience));
  EXPECT_EQ(peer.read(greeting.size()), greeting);
  peer.drop_demo();
  ASSERT_TRUE(player->wait_for_line(prefix + " accepted the connection and closed it without a greeting; trying again every 2 s",
                                    patience))
      << player->stdout_text();

  // The editor at last; then the description declares another track: the
  // link is renewed to ask for it, and says why.
  ASSERT_TRUE(peer.accept_demo(patience));
  peer.handshake({"red", "cam:x"});
  ASSERT_TRUE(player->wait_for_line(prefix + " connected, 2 tracks", patience)) << player->stdout_text();
  std::string changed = description("data/sync/demo");
  changed.replace(changed.find("\"cam:x\"]"), 8, "\"cam:x\", \"blue\"]");
  folder.write("data/demo.json.swp", changed);
  fs::rename(folder.path() / "data/demo.json.swp", folder.path() / "data/demo.json");
  ASSERT_TRUE(player->wait_for_line(prefix + ": the demo's tracks changed; connecting again", patience))
      << player->stdout_text();
  EXPECT_TRUE(peer.closed_by_demo()) << "the old connection was kept";
  peer.drop_demo();
  ASSERT_TRUE(peer.accept_demo(patience));
  peer.handshake({"red", "cam:x", "blue"});
  ASSERT_TRUE(player->wait_for_line(prefix + " connected, 3 tracks", patience)) << player->stdout_text();

  const std::string output = player->stdout_text();
  EXPECT_EQ(count_of(output, not_an_editor), 1) << output;
  EXPECT_EQ(count_of(output, "not reachable"), 0) << output;
  EXPECT_EQ(count_of(output, "watch: sync editor lost"), 0) << output;
  quit();
}

TEST_F(sync_editor_link, a_row_later_than_at_takes_is_sought_at_the_latest_and_that_row_goes_back) {
  editor_stand_in editor;
  start(editor.address());
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x"});
  ASSERT_TRUE(editor.send({4, 1}));
  ASSERT_TRUE(player->wait_for_line("watch: paused at ", patience)) << player->stdout_text();
  editor.drain(0.5);  // the rows sent while playing
  // 10 rows a second: --at takes up to 1,000,000 s, row 10,000,000.
  struct row_case {
    std::uint32_t sent;
    bool comes_back;
  };
  const row_case cases[] = {{10'000'000, false}, {10'000'001, true}, {4'294'967'295u, true}};
  int seeks = 0;
  for (const row_case& c : cases) {
    ASSERT_TRUE(editor.send(set_row(c.sent)));
    ++seeks;
    const auto end = deadline(patience);
    while (count_of(player->stdout_text(), "watch: seek to 1000000.00 (") < seeks && steady::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(count_of(player->stdout_text(), "watch: seek to 1000000.00 ("), seeks)
        << c.sent << "\n" << player->stdout_text();
    const bytes back = editor.drain(0.5);
    ASSERT_EQ(back.size() % 5, 0u) << c.sent;
    std::vector<std::uint32_t> rows;
    for (std::size_t at = 0; at < back.size(); at += 5) {
      EXPECT_EQ(back[at], 3) << c.sent;
      rows.push_back(get_u32(back.data() + at + 1));
    }
    EXPECT_EQ(rows, c.comes_back ? std::vector<std::uint32_t>{10'000'000} : std::vector<std::uint32_t>{}) << c.sent;
  }
  quit();
}

TEST_F(sync_editor_link, a_save_that_would_write_outside_the_demo_folder_writes_nothing) {
  folder.write("data/demo.json", description("../outside/demo"));
  editor_stand_in editor;
  start(editor.address());
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x"});
  ASSERT_TRUE(editor.send({5}));
  ASSERT_TRUE(player->wait_for_error_line(
      "watch: sync editor: nothing saved: the track file \"../outside/demo_red.track\" would be outside the demo's folder",
      patience))
      << player->stderr_text();
  EXPECT_FALSE(fs::exists(folder.path().parent_path() / "outside"));
  quit();
}

// A save that cannot write every file says why for each, in the system's
// words, and how many of how many were saved.
TEST_F(sync_editor_link, a_save_names_why_a_file_could_not_be_written_and_counts_what_was_saved) {
  const std::string long_name(300, 'l');
  std::string text = description("data/sync/demo");
  text.replace(text.find(R"(["red", "cam:x"])"), std::string(R"(["red", "cam:x"])").size(),
               R"(["red", "cam:x", ")" + long_name + R"(", "blocked/x", "ok"])");
  folder.write("data/demo.json", text);
  // The folder the track "blocked/x" is saved in is a file.
  folder.write("data/sync/demo_blocked", "not a folder");
  editor_stand_in editor;
  start(editor.address());
  ASSERT_TRUE(editor.accept_demo(patience));
  editor.handshake({"red", "cam:x", long_name, "blocked/x", "ok"});
  ASSERT_TRUE(editor.send(set_key(4, 0, 1.0f, 0)));
  ASSERT_TRUE(editor.send({5}));
  ASSERT_TRUE(player->wait_for_line("watch: sync tracks saved (3 of 5 files)", patience)) << player->stdout_text();
  // The reasons are the system's own words; Windows has others. Standard
  // error is read apart from standard output, so its lines are waited for.
  const bool linux_words = !windows_player();
  EXPECT_TRUE(player->wait_for_error_line("watch: sync editor: could not write \"data/sync/demo_" + long_name +
                                              ".track\": " + (linux_words ? "File name too long" : ""),
                                          patience))
      << player->stderr_text();
  EXPECT_TRUE(player->wait_for_error_line(std::string("watch: sync editor: could not write "
                                                      "\"data/sync/demo_blocked/x.track\": ") +
                                              (linux_words ? "Not a directory" : ""),
                                          patience))
      << player->stderr_text();
  EXPECT_EQ(player->stderr_text().find("the file could not be written"), std::string::npos) << player->stderr_text();
  EXPECT_EQ(bytes_of(folder.path() / "data/sync/demo_ok.track"), encode_track_file({{0, 1.0f, 0}}));
  EXPECT_TRUE(fs::exists(folder.path() / "data/sync/demo_red.track"));
  EXPECT_TRUE(fs::exists(folder.path() / "data/sync/demo_cam-3Ax.track"));
  quit();
}

TEST_F(sync_editor_link, a_malformed_address_is_a_usage_error) {
  for (const char* address : {"127.0.0.1:0", "127.0.0.1:", ":1338", "70000", "host:12x", "127.0.0.1:123456"}) {
    player_process run(folder.path(), display.name(), {}, {"watch", "--sync", address});
    ASSERT_TRUE(run.wait_exit(patience));
    EXPECT_EQ(run.exit_status(), 2) << address;
    EXPECT_NE(run.stderr_text().find("--sync wants [HOST:]PORT"), std::string::npos) << run.stderr_text();
  }
}

}  // namespace

namespace {

// The track panel while the editor holds the keys: typing changes nothing
// and watch says why; once the editor is gone the panel edits its keys.
TEST_F(sync_editor_link, the_track_panel_is_read_only_while_the_editor_is_connected) {
  auto connected = std::make_unique<editor_stand_in>();
  start(connected->address());
  ASSERT_TRUE(connected->accept_demo(patience));
  connected->handshake({"red", "cam:x"});
  ASSERT_TRUE(player->wait_for_line("connected, 2 tracks", patience)) << player->stdout_text();
  ASSERT_TRUE(connected->send(set_key(0, 0, 1.0f, 0)));
  const rgb red{255, 0, 0};
  EXPECT_TRUE(centre_is(red));

  // The panel widens the window on the right; the picture stays on the left.
  const auto picture_is = [&](rgb expected) {
    return near(wait_for_colour(display, area.x + area.width / 4, area.y + area.height / 2, expected, patience), expected);
  };
  for (const char* key : {"t", "0", "Return", "ctrl+s"}) press_key(display.name(), window, key);
  ASSERT_TRUE(player->wait_for_line("watch: the track panel is read-only while the sync editor is connected", patience))
      << player->stdout_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(picture_is(red));
  EXPECT_EQ(player->stdout_text().find("watch: tracks saved"), std::string::npos) << player->stdout_text();
  const bytes quarter = encode_track_file({{0, 0.25f, 0}});
  EXPECT_EQ(bytes_of(folder.path() / "data/sync/demo_red.track"), quarter);

  connected.reset();
  ASSERT_TRUE(player->wait_for_line("watch: sync editor lost", patience)) << player->stdout_text();
  // The editor's keys stay; a key of 0 at the playing row darkens what follows.
  for (const char* key : {"0", "Return"}) press_key(display.name(), window, key);
  const rgb black{0, 0, 0};
  EXPECT_TRUE(picture_is(black));
  press_key(display.name(), window, "Escape");
  ASSERT_TRUE(player->wait_for_line("watch: tracks have unsaved edits", patience)) << player->stdout_text();
  quit();
}

}  // namespace
