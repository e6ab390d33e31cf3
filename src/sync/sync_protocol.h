#pragma once
// The sync editor's TCP protocol as the demo speaks it: the demo connects,
// greets, asks for its tracks by name and then follows the editor's
// commands; integers are big-endian on the wire.

#include <cstdint>
#include <string>
#include <vector>

namespace sync_protocol {

inline constexpr const char* demo_greeting = "hello, synctracker!";
inline constexpr const char* editor_greeting = "hello, demo!";

// Command bytes.
inline constexpr std::uint8_t set_key = 0;
inline constexpr std::uint8_t delete_key = 1;
inline constexpr std::uint8_t get_track = 2;
inline constexpr std::uint8_t set_row = 3;
inline constexpr std::uint8_t pause = 4;
inline constexpr std::uint8_t save_tracks = 5;

// What the demo sends.
std::vector<std::uint8_t> greeting();
std::vector<std::uint8_t> get_track_request(const std::string& track_name);
std::vector<std::uint8_t> set_row_request(std::uint32_t row);

}  // namespace sync_protocol

// One command of the editor, read whole.
struct sync_command {
  enum class kind { set_key, delete_key, set_row, pause, save_tracks };
  kind what = kind::set_row;
  std::uint32_t track = 0;  // set_key, delete_key
  std::uint32_t row = 0;    // set_key, delete_key, set_row
  float value = 0.0f;       // set_key
  std::uint8_t interpolation = 0;  // set_key
  bool paused = false;      // pause
};
