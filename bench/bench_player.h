#pragma once
// bench_player: the player against minimal GLFW programs, in child
// processes of this same executable so that every measurement starts from a
// fresh process. Shared declarations of its three files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

namespace bench {

std::int64_t now_ns();

// Results travel from a child to the parent as numbers in a small file.
bool write_numbers(const std::string& path, const std::vector<double>& numbers);
std::vector<double> read_numbers(const std::string& path);

// The window the player opens for a windowed demo of this size: the same
// hints in the same order, the same title, a current context, GLEW loaded.
GLFWwindow* open_player_like_window(int width, int height);

// Child modes. Each writes its figures to `result` and returns an exit code;
// those given a demo run in its folder.
// Startup: nanosecond time stamp (steady clock) of the first swapped frame.
int child_minimal_startup(const std::string& result);
// The start-up phases of the player's work in one run, as time stamps
// (steady clock, nanoseconds) after each: libraries, archive, description,
// onLoad, music, window, loading, onStart, music start, first frame.
int child_player_phases(const std::string& result);
constexpr std::size_t phase_stamps = 10;
// Steady frames: milliseconds per frame after a warm-up.
int child_player_frames(const std::string& result, int frames);
int child_minimal_frames(const std::string& result, int frames);

constexpr int frame_width = 640;
constexpr int frame_height = 360;
constexpr int warm_up_frames = 120;

}  // namespace bench
