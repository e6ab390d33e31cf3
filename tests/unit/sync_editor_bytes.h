/*
 * Builds protocol messages as byte vectors, so tests can join them into streams. A message builder
 * starts with its command byte and appends its fields through `put_u32`, which puts the highest
 * byte first; `get_u32` reads four such bytes back.
 */
#pragma once
// The sync editor's side of its protocol as bytes, for the tests that play
// the editor: big-endian integers, one command byte first.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sync_editor_bytes {

using bytes = std::vector<std::uint8_t>;

inline void put_u32(bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline std::uint32_t get_u32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

inline bytes set_key(std::uint32_t track, std::uint32_t row, float value, std::uint8_t type) {
  bytes out{0};
  put_u32(out, track);
  put_u32(out, row);
  std::uint32_t bits = 0;
  // Copies the float's bits, so -1.5f is sent as BF C0 00 00 and a NaN can be sent too.
  std::memcpy(&bits, &value, sizeof bits);
  put_u32(out, bits);
  out.push_back(type);
  return out;
}

inline bytes delete_key(std::uint32_t track, std::uint32_t row) {
  bytes out{1};
  put_u32(out, track);
  put_u32(out, row);
  return out;
}

inline bytes set_row(std::uint32_t row) {
  bytes out{3};
  put_u32(out, row);
  return out;
}

inline bytes get_track(const std::string& name) {
  bytes out{2};
  put_u32(out, static_cast<std::uint32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  return out;
}

}  // namespace sync_editor_bytes
