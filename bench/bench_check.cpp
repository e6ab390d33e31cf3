// bench_check: `kestrune check` of the packed showcase, from process start
// to its exit, against the player's own start-up to its first swapped frame
// (bench_player's child mode), both compiling every shader. Needs a display
// (make bench runs it under scripts/with-display). Each measurement is a
// fresh process; the figures are the best of alternating runs.

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_mode.h"
#include "bench_showcase.h"

namespace fs = std::filesystem;

namespace {

const int runs = bench::full_or_smoke(5, 1);

std::int64_t now_ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs `args` with its standard output dropped; the nanosecond time it
// was started at, and false when it did not exit with `expected_status`.
bool run(std::vector<std::string> args, int expected_status, std::int64_t& started) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  started = now_ns();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == expected_status;
}

// The player: process start to its first frame, as bench_player measures
// it: its phases child writes a time stamp after each start-up phase, the
// last one after the first frame.
bool player_startup(const fs::path& bench_dir, const fs::path& demo, double& ms) {
  const fs::path result = fs::temp_directory_path() /
                          ("bench-check-" + std::to_string(getpid()) + ".txt");
  std::int64_t started = 0;
  const bool ok = run({(bench_dir / "bench_player").string(), "--child", "player-phases",
                       demo.string(), result.string()},
                      0, started);
  double stamp = 0;
  double first_frame = 0;
  std::ifstream stamps(result);
  while (stamps >> stamp) first_frame = stamp;
  stamps.close();
  fs::remove(result);
  ms = (first_frame - static_cast<double>(started)) / 1e6;
  return ok && first_frame > 0;
}

// The checker: process start to exit, with a clean report expected.
bool check_run(const fs::path& build_dir, const fs::path& demo, double& ms) {
  std::int64_t started = 0;
  const bool ok = run({(build_dir / "kestrune").string(), "check", demo.string()}, 0, started);
  ms = static_cast<double>(now_ns() - started) / 1e6;
  return ok;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::cerr << "bench_check: needs a display (run it under scripts/with-display)" << std::endl;
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path bench_dir = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path root = fs::temp_directory_path() / ("bench-check-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  std::string error;
  if (!bench::pack_showcase(root, error)) {
    std::cerr << "bench_check: " << error << std::endl;
    return 1;
  }
  std::vector<double> player, check;
  // The order alternates, so that neither side always follows the other.
  for (int i = 0; i < 2 * runs; ++i) {
    double ms = 0;
    const bool check_turn = (i % 2 == 0) == (i / 2 % 2 == 0);
    if (check_turn && check_run(bench_dir.parent_path(), root, ms)) check.push_back(ms);
    if (!check_turn && player_startup(bench_dir, root, ms)) player.push_back(ms);
  }
  fs::remove_all(root);
  if (player.empty() || check.empty()) {
    std::cerr << "bench_check: a run failed (player " << player.size() << ", check "
              << check.size() << " of " << runs << ")" << std::endl;
    return 1;
  }
  const double c = *std::min_element(check.begin(), check.end());
  const double p = *std::min_element(player.begin(), player.end());
  std::printf("bench_check: packed showcase, every shader compiled (best of %d runs each)\n", runs);
  std::printf("    %-44s %9.1f ms (median %.1f)\n", "kestrune check: process start to exit", c,
              median(check));
  std::printf("    %-44s %9.1f ms (median %.1f)\n", "player: process start to first frame", p,
              median(player));
  std::printf("    %-44s %9.2f (goal: at most 1.0; medians %.2f)\n", "ratio check / player",
              c / p, median(check) / median(player));
  return 0;
}
