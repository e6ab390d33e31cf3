// bench_sync_flood: what a flood of the sync editor's keys costs watch's
// frames.
//
// A watch session follows an editor stand-in on a loopback port. Once the
// link is up, the session's frames are timed with nothing arriving (the
// base: their median); then the stand-in sends 300,000 SET_KEY commands for
// one track in one go, their rows in ascending, descending or random order
// (a fresh session for each), and a PAUSE behind them: the frame that pauses
// has taken in every key. Prints, for each order, the base (and its worst
// frame: the machine's own noise), the worst frame while the keys came in,
// the difference and the frames the keys took; the goal is a difference of
// at most 50 ms (the link never holds a frame up).
// The first argument, if given, replaces the 300,000.
//
// Needs a display: run it under scripts/with-display.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_demo_files.h"
#include "watch/watch_session.h"

namespace fs = std::filesystem;

namespace {

using steady = std::chrono::steady_clock;
using bytes = std::vector<std::uint8_t>;

constexpr int base_frames = 120;
constexpr double patience_seconds = 120.0;
constexpr const char* track_name = "level";

double ms_since(steady::time_point start) {
  return std::chrono::duration<double, std::milli>(steady::now() - start).count();
}

void put_u32(bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// SET_KEY for track 0 on each of `rows`, then PAUSE.
bytes flood_of(const std::vector<std::uint32_t>& rows) {
  bytes out;
  out.reserve(rows.size() * 14 + 2);
  for (const std::uint32_t row : rows) {
    out.push_back(0);
    put_u32(out, 0);
    put_u32(out, row);
    const float value = static_cast<float>(row % 256) / 255.0f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put_u32(out, bits);
    out.push_back(1);
  }
  out.push_back(4);
  out.push_back(1);
  return out;
}

enum class order { ascending, descending, random };

std::vector<std::uint32_t> rows_in(order wanted, std::uint32_t count) {
  std::vector<std::uint32_t> rows(count);
  std::iota(rows.begin(), rows.end(), 0u);
  if (wanted == order::descending) std::reverse(rows.begin(), rows.end());
  if (wanted == order::random) std::shuffle(rows.begin(), rows.end(), std::mt19937(20261219));
  return rows;
}

// The editor's side, on a thread of its own: it answers the greeting, takes
// the track's request, and sends the flood when told to. Every wait is
// bounded.
class editor_stand_in {
public:
  editor_stand_in() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0) {
      return;
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    bound_port = ntohs(address.sin_port);
  }
  ~editor_stand_in() {
    finished = true;
    if (worker.joinable()) worker.join();
    if (demo >= 0) ::close(demo);
    if (listener >= 0) ::close(listener);
  }
  editor_stand_in(const editor_stand_in&) = delete;
  editor_stand_in& operator=(const editor_stand_in&) = delete;

  std::uint16_t port() const { return bound_port; }
  void serve(bytes flood) {
    worker = std::thread([this, flood = std::move(flood)] { run(flood); });
  }
  bool ready() const { return greeted; }
  void send_flood() { go = true; }
  bool failed() const { return broken; }

private:
  void run(const bytes& flood) {
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) != 1 || (demo = ::accept(listener, nullptr, nullptr)) < 0) {
      broken = true;
      return;
    }
    const std::string greeting = "hello, synctracker!";
    const std::size_t request = 1 + 4 + std::strlen(track_name);
    const std::string answer = "hello, demo!";
    if (!take(greeting.size()) || !give(bytes(answer.begin(), answer.end())) || !take(request)) {
      broken = true;
      return;
    }
    greeted = true;
    while (!go && !finished) drain(10);
    if (!finished && !give(flood)) broken = true;
    // The rows the demo sends back are read, so that its sends never wait.
    while (!finished) drain(10);
  }
  // Reads and forgets `count` bytes of the demo's (its greeting first).
  bool take(std::size_t count) {
    std::size_t taken = 0;
    std::uint8_t buffer[256];
    while (taken < count) {
      pollfd waiting{demo, POLLIN, 0};
      if (::poll(&waiting, 1, 10000) != 1) return false;
      const ssize_t got = ::recv(demo, buffer, std::min(sizeof buffer, count - taken), 0);
      if (got <= 0) return false;
      taken += static_cast<std::size_t>(got);
    }
    return true;
  }
  void drain(int wait_ms) {
    pollfd waiting{demo, POLLIN, 0};
    if (::poll(&waiting, 1, wait_ms) != 1) return;
    std::uint8_t buffer[4096];
    ::recv(demo, buffer, sizeof buffer, 0);
  }
  // Sends all of `data`, reading what the demo sends meanwhile.
  bool give(const bytes& data) {
    std::size_t sent = 0;
    while (sent < data.size() && !finished) {
      pollfd waiting{demo, POLLOUT | POLLIN, 0};
      if (::poll(&waiting, 1, 1000) < 0) return false;
      if ((waiting.revents & POLLIN) != 0) drain(0);
      if ((waiting.revents & POLLOUT) == 0) continue;
      const ssize_t put = ::send(demo, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
      if (put > 0) sent += static_cast<std::size_t>(put);
    }
    return sent == data.size();
  }

  int listener = -1;
  int demo = -1;
  std::uint16_t bound_port = 0;
  std::thread worker;
  std::atomic<bool> greeted{false};
  std::atomic<bool> go{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> broken{false};
};

void write_demo() {
  fs::create_directories("data");
  write_file("data/base3.vs",
             "#version 420 core\nlayout(location = 0) in vec3 position;\n"
             "void main() { gl_Position = vec4(position, 1.0); }\n");
  write_file("data/scene.fs",
             "#version 420 core\nout vec4 outColor;\nuniform float level;\n"
             "void main() { outColor = vec4(level, 0.5, min(gl_FragCoord.x, 0.0), 1.0); }\n");
  write_silence("data/silence.wav", 30);
  write_file("data/demo.json", std::string(R"({ "configuration": { "nativeScreen": false, "windowed": true,
    "width": 320, "height": 180, "defaultMusic": "silence" },
  "assets": { "music": [ { "ref": "silence", "path": "data/silence.wav" } ] },
  "sync": { "rowsPerSecond": 100, "path": "data/sync/demo", "tracks": [")") +
                                   track_name + R"("] },
  "flow": [ { "start": 0, "end": 100000, "effect": "single_shader", "effectName": "scene",
              "src": "data/scene.fs" } ] })");
}

struct flood_figures {
  bool ok = false;
  double base_ms = 0.0;
  double base_worst_ms = 0.0;
  double worst_ms = 0.0;
  int frames = 0;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

flood_figures measure(order wanted, std::uint32_t keys, const std::string& folder) {
  flood_figures figures;
  editor_stand_in editor;
  if (editor.port() == 0) return figures;
  editor.serve(flood_of(rows_in(wanted, keys)));
  watch_options options;
  options.folder_label = folder;
  options.sync_host = "127.0.0.1";
  options.sync_port = editor.port();
  watch_session session;
  if (!session.open(options)) return figures;
  const steady::time_point began = steady::now();
  while (!editor.ready() && !editor.failed() && ms_since(began) < patience_seconds * 1000.0) session.step();
  // The frames after the greeting settle first (the editor's empty keys
  // replace the files').
  for (int frame = 0; frame < 30; ++frame) session.step();
  std::vector<double> base;
  for (int frame = 0; frame < base_frames; ++frame) {
    const steady::time_point start = steady::now();
    session.step();
    base.push_back(ms_since(start));
  }
  editor.send_flood();
  const steady::time_point sent = steady::now();
  while (!session.paused() && !editor.failed() && ms_since(sent) < patience_seconds * 1000.0) {
    const steady::time_point start = steady::now();
    session.step();
    figures.worst_ms = std::max(figures.worst_ms, ms_since(start));
    ++figures.frames;
  }
  figures.ok = session.paused();
  figures.base_ms = median(base);
  figures.base_worst_ms = *std::max_element(base.begin(), base.end());
  session.close();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const long asked = argc > 1 ? std::atol(argv[1]) : 300000;
  const std::uint32_t keys = static_cast<std::uint32_t>(std::clamp(asked, 1L, 10000000L));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path folder = fs::temp_directory_path() / ("kestrune-bench-sync-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  write_demo();

  // The status lines of the sessions would drown the figures.
  std::streambuf* const status = std::cout.rdbuf();
  std::ofstream quiet("/dev/null");
  std::cout.rdbuf(quiet.rdbuf());
  struct named_order {
    order which;
    const char* name;
  };
  const named_order orders[] = {{order::ascending, "ascending"}, {order::descending, "descending"},
                                {order::random, "random"}};
  std::vector<flood_figures> results;
  for (const named_order& o : orders) results.push_back(measure(o.which, keys, folder.string()));
  std::cout.rdbuf(status);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder);

  bool ok = true;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const flood_figures& f = results[i];
    if (!f.ok) {
      std::fprintf(stderr, "bench_sync_flood: %s: the keys were not all taken in within %.0f s\n",
                   orders[i].name, patience_seconds);
      ok = false;
      continue;
    }
    std::printf("%u keys in %s order: base frame %.2f ms (worst %.2f ms), worst frame while they arrived "
                "%.2f ms, over the base %.2f ms (goal <= 50 ms), in %d frames\n",
                keys, orders[i].name, f.base_ms, f.base_worst_ms, f.worst_ms, f.worst_ms - f.base_ms, f.frames);
  }
  return ok ? 0 : 1;
}
