#pragma once
// What one capture is asked to make.

#include <cstdint>
#include <string>

// The latest demo time a capture reaches, in seconds (about 115 days).
// Demo times are floats, which past it no longer tell one second from the
// next; below it the frame count and the music's sample positions are far
// from their integers' limits.
inline constexpr double latest_capture_time = 1.0e7;

struct capture_options {
  std::string folder;          // the demo's folder, entered before the driver runs
  std::string output;          // FILE, or DIR/%05d.png for a PNG sequence
  std::int32_t fps = 60;
  std::int32_t width = 0;      // 0: from the description
  std::int32_t height = 0;
  double from = 0.0;
  double to = -1.0;            // negative: the end of the last flow item
  std::int32_t crf = 18;
};
