// bench_player: in one run, (1) the time from process start of the real
// `kestrune` binary to its first frame on the packed showcase against a
// minimal GLFW program that opens the same window and swaps once, and where
// the player's time goes, every phase of one and the same run (onLoad,
// onStart and the music start included);
// (2) the steady frame time of the player on a single-shader scene against
// a minimal loop drawing the same shader. Needs a display (make bench runs
// it under scripts/with-display). Each measurement is a fresh child process
// of this executable; figures are the best of alternating runs, with medians.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>

#include "bench_mode.h"
#include "bench_player.h"
#include "bench_showcase.h"

namespace fs = std::filesystem;

namespace bench {

std::int64_t now_ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool write_numbers(const std::string& path, const std::vector<double>& numbers) {
  std::ofstream out(path);
  out.precision(17);
  for (double n : numbers) out << n << '\n';
  return static_cast<bool>(out);
}

std::vector<double> read_numbers(const std::string& path) {
  std::ifstream in(path);
  return {std::istream_iterator<double>(in), std::istream_iterator<double>()};
}

}  // namespace bench

namespace {

using namespace bench;

const int startup_runs = bench::full_or_smoke(5, 1);
const int frame_runs = bench::full_or_smoke(5, 1);
const int measured_frames = bench::full_or_smoke(1200, 60);

std::string self_path;

// Runs this executable in child mode; its standard output is dropped.
// Returns the child's figures, empty when it failed.
std::vector<double> run_child(const std::vector<std::string>& args, std::int64_t* started = nullptr) {
  const std::string result = (fs::temp_directory_path() /
                              ("bench-player-" + std::to_string(getpid()) + ".txt")).string();
  fs::remove(result);
  std::vector<std::string> full = {self_path, "--child"};
  full.insert(full.end(), args.begin(), args.end());
  full.push_back(result);
  std::vector<char*> argv;
  for (std::string& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (started != nullptr) *started = now_ns();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    execv(self_path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::vector<double> numbers = read_numbers(result);
  fs::remove(result);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) numbers.clear();
  return numbers;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool pack_showcase(const fs::path& into) {
  std::string error;
  if (!bench::pack_showcase(into, error)) {
    std::cerr << "bench_player: " << error << std::endl;
    return false;
  }
  return true;
}

// A tenth of a second of silence: the demo needs a music track.
void write_silence(const fs::path& file) {
  const std::uint32_t samples = 4410;
  const std::uint32_t data_size = samples * 2;
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + data_size);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(44100);
  u32(88200);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data_size);
  const std::vector<char> zeros(data_size, 0);
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

bool write_frame_demo(const fs::path& dir) {
  const fs::path showcase = fs::path(KESTRUNE_SOURCE_DIR) / "examples/showcase/data";
  fs::create_directories(dir / "data/shaders");
  std::error_code ec;
  fs::copy_file(showcase / "base3.vs", dir / "data/base3.vs", ec);
  fs::copy_file(showcase / "shaders/tunnel.fs", dir / "data/shaders/tunnel.fs", ec);
  fs::copy_file(showcase / "shaders/common.glsl", dir / "data/shaders/common.glsl", ec);
  write_silence(dir / "data/silence.wav");
  std::ofstream(dir / "data/demo.json")
      << R"({ "configuration": { "nativeScreen": false, "windowed": true, "width": )" << frame_width
      << R"(, "height": )" << frame_height << R"(, "defaultMusic": "silence" },
  "assets": { "music": [ { "ref": "silence", "path": "data/silence.wav" } ] },
  "flow": [ { "start": 0, "end": 100000, "effect": "single_shader", "effectName": "tunnel",
              "src": "data/shaders/tunnel.fs" } ] })";
  return !ec;
}

void print_ms(const char* label, double ms) {
  std::printf("    %-44s %9.1f ms\n", label, ms);
}

// The real player in `demo`: milliseconds from its start to the line it
// writes when the first frame activates its first item; the frame's drawing
// and swap (with a software driver, the first draw compiles the shader for
// good) come after it and are not in this figure, but in the phases below.
// SIGTERM then ends the player. 0 when that line never came.
double real_player_first_frame_ms(const fs::path& demo) {
  int out[2];
  if (pipe(out) != 0) return 0.0;
  const std::string binary = (fs::path(KESTRUNE_BINARY_DIR) / "kestrune").string();
  const std::int64_t started = now_ns();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(demo.c_str()) != 0) _exit(126);
    dup2(out[1], STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDERR_FILENO);
    close(out[0]);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string seen;
  std::int64_t first_frame = 0;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
    if (first_frame == 0 && seen.find("- adding effect:") != std::string::npos) {
      first_frame = now_ns();
      kill(pid, SIGTERM);
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return first_frame != 0 ? static_cast<double>(first_frame - started) / 1e6 : 0.0;
}

bool startup_benchmark(const fs::path& packed) {
  std::vector<double> player, minimal;
  for (int run = 0; run < startup_runs; ++run) {
    const double p = real_player_first_frame_ms(packed);
    if (p > 0.0) player.push_back(p);
    std::int64_t started = 0;
    std::vector<double> m = run_child({"minimal-startup", "-"}, &started);
    if (m.size() == 1) minimal.push_back((m[0] - static_cast<double>(started)) / 1e6);
  }
  // The phases of the fastest of a few more runs, all from that one run.
  std::vector<double> phases;
  double phases_total = 0.0;
  for (int run = 0; run < startup_runs; ++run) {
    std::int64_t started = 0;
    const std::vector<double> stamps = run_child({"player-phases", packed.string()}, &started);
    if (stamps.size() != phase_stamps) continue;
    const double total = (stamps.back() - static_cast<double>(started)) / 1e6;
    if (!phases.empty() && total >= phases_total) continue;
    phases_total = total;
    phases.clear();
    double previous = static_cast<double>(started);
    for (double t : stamps) {
      phases.push_back((t - previous) / 1e6);
      previous = t;
    }
  }
  if (player.empty() || minimal.empty() || phases.size() != phase_stamps) {
    std::cerr << "bench_player: a start-up child failed" << std::endl;
    return false;
  }
  // Best runs, as for the frames below; the medians show the disturbance.
  const double p = *std::min_element(player.begin(), player.end());
  const double m = *std::min_element(minimal.begin(), minimal.end());
  std::printf("bench_player: process start to first frame, packed showcase "
              "(1280x720 window; best of %d runs each)\n", startup_runs);
  std::printf("    %-44s %9.1f ms (median %.1f)\n", "kestrune binary, to its first activation", p,
              median(player));
  std::printf("    %-44s %9.1f ms (median %.1f)\n", "minimal GLFW program: same window, one swap",
              m, median(minimal));
  std::printf("    %-44s %9.2f\n", "ratio player / minimal", p / m);
  std::printf("  where the engine's time goes (the phases of its fastest of %d runs):\n",
              startup_runs);
  const char* const labels[phase_stamps] = {
      "process start, libraries",
      "archive: open demo.dat, inflate every entry",
      "description: script engine, JSON, flow",
      "onLoad script",
      "music: decoder and paused audio device",
      "window, GL context, GLEW",
      "loading: textures, flow items (preLoadAll)",
      "onStart script",
      "music start",
      "first frame: activate, draw, swap",
  };
  for (std::size_t i = 0; i < phase_stamps; ++i) print_ms(labels[i], phases[i]);
  print_ms("total of that run", phases_total);
  return true;
}

bool frame_benchmark(const fs::path& demo) {
  std::vector<double> player, minimal;
  const std::string frames = std::to_string(measured_frames);
  // The order alternates, so that neither side always follows the other.
  for (int run = 0; run < 2 * frame_runs; ++run) {
    const bool player_turn = (run % 2 == 0) == (run / 2 % 2 == 0);
    std::vector<double> figures =
        run_child({player_turn ? "player-frames" : "minimal-frames", demo.string(), frames});
    if (figures.size() == 1) (player_turn ? player : minimal).push_back(figures[0]);
  }
  if (player.empty() || minimal.empty()) {
    std::cerr << "bench_player: a frame child failed" << std::endl;
    return false;
  }
  // On a shared machine other work only ever adds time, so the fastest run
  // of each side is the figure closest to its own cost; the medians show
  // how much the runs were disturbed.
  const double p = *std::min_element(player.begin(), player.end());
  const double m = *std::min_element(minimal.begin(), minimal.end());
  std::printf("bench_player: steady frame time, single-shader scene (tunnel.fs, %dx%d, %d frames "
              "after %d; best of %d runs each)\n",
              frame_width, frame_height, measured_frames, warm_up_frames, frame_runs);
  std::printf("    %-44s %9.3f ms (median %.3f)\n", "player", p, median(player));
  std::printf("    %-44s %9.3f ms (median %.3f)\n", "minimal loop drawing the same shader", m,
              median(minimal));
  std::printf("    %-44s %9.3f (goal: at most 1.05; medians %.3f)\n", "ratio player / minimal",
              p / m, median(player) / median(minimal));
  return true;
}

int child_main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string mode = argv[2];
  const std::string dir = argv[3];
  if (dir != "-" && chdir(dir.c_str()) != 0) return 1;
  if (mode == "minimal-startup") return child_minimal_startup(argv[4]);
  if (mode == "player-phases") return child_player_phases(argv[4]);
  if (argc < 6) return 2;
  const int frames = std::atoi(argv[4]);
  if (mode == "player-frames") return child_player_frames(argv[5], frames);
  if (mode == "minimal-frames") return child_minimal_frames(argv[5], frames);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  self_path = fs::read_symlink("/proc/self/exe").string();
  if (argc > 1 && std::string(argv[1]) == "--child") return child_main(argc, argv);

  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::cerr << "bench_player: needs a display (run it under scripts/with-display)" << std::endl;
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Both sides run unsynchronised (Mesa and NVIDIA each read their own
  // variable), so that a desktop's refresh rate cannot pace the frames and
  // hide the player's own cost behind the wait for the retrace.
  setenv("vblank_mode", "0", 1);
  setenv("__GL_SYNC_TO_VBLANK", "0", 1);
  const fs::path root = fs::temp_directory_path() / ("bench-player-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "packed");
  bool ok = pack_showcase(root / "packed") && write_frame_demo(root / "frames");
  ok = ok && startup_benchmark(root / "packed");
  ok = ok && frame_benchmark(root / "frames");
  fs::remove_all(root);
  return ok ? 0 : 1;
}
