/*
 * Builds the messages for the editor as byte vectors: a command byte, a 32-bit number and, for a
 * track request, the name's bytes; the greeting is bare text.
 */
#include "sync/sync_protocol.h"

#include <cstring>

namespace {

void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Highest byte first: 258 becomes 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

namespace sync_protocol {

std::vector<std::uint8_t> greeting() {
  // strlen leaves the terminating NUL out.
  return std::vector<std::uint8_t>(demo_greeting, demo_greeting + std::strlen(demo_greeting));
}

std::vector<std::uint8_t> get_track_request(const std::string& track_name) {
  std::vector<std::uint8_t> out{get_track};
  append_u32(out, static_cast<std::uint32_t>(track_name.size()));
  out.insert(out.end(), track_name.begin(), track_name.end());
  return out;
}

std::vector<std::uint8_t> set_row_request(std::uint32_t row) {
  std::vector<std::uint8_t> out{set_row};
  append_u32(out, row);
  return out;
}

}  // namespace sync_protocol
