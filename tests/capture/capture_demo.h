#pragma once
// The demo the capture tests render: items that paint known colours at
// known times, geometry a script moves from getTime(), and music that is a
// quiet tone with loud clicks under two white flashes.

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"

namespace capture_demo {

constexpr int fps = 30;
constexpr int width = 64;
constexpr int height = 48;
constexpr int rate = 44100;
constexpr double flow_seconds = 3.0;
inline constexpr double flash_times[] = {0.5, 1.5};

// A quiet 220 Hz tone with a loud 2 ms click at each flash time.
bool write_clicks(const std::filesystem::path& path, double seconds);

// Red 0-1 (flash at 0.5), green 1-2 (flash at 1.5), then a blue quad half
// the width of a quarter screen that a script slides right by one unit of
// clip space per second from x = -1 at t = 2. Red and green say when they
// start. `music` names the music file inside the demo.
void write_demo(const e2e::temp_folder& folder, const std::string& music);

}  // namespace capture_demo
