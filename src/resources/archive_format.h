#pragma once
// The layout of "demo.dat": a header, a table of fixed-size records, then
// every entry's zlib stream back to back. Integers are little-endian.

#include <cstddef>
#include <cstdint>

namespace archive_format {

constexpr char magic[4] = {'K', 'S', 'R', '3'};
constexpr std::size_t header_size = 8;    // magic, entry count
constexpr std::size_t record_size = 212;  // three words and the name field
constexpr std::size_t name_field_size = 200;
constexpr std::size_t name_offset = 12;

// Deflate cannot turn one input byte into more than 1032 output bytes, so a
// stored size beyond this bound can only come from a damaged table.
constexpr std::uint64_t max_inflation = 1032;

// An archive is inflated into memory as a whole. Each entry may be up to
// 4 GiB and inflate a thousandfold, so the sum is bounded too: far beyond any
// real demo, well within what a player's machine can hold.
constexpr std::uint64_t max_total_inflated = std::uint64_t(1) << 30;

inline std::uint32_t read_u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

inline void write_u32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

}  // namespace archive_format
