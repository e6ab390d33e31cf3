/*
 * Converts keys to and from the bytes of a track file, and track names to file names and GLSL
 * names. decode_track_file checks the size against the count, then each key, and hands the list
 * over only when all of it passed, so its rows strictly increase as sync_track::replace_keys
 * requires. encode_track_file writes the same layout without checking, so its keys must already
 * keep those rules.
 */
#include "sync/track_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sync/sync_format.h"
#include "sync/sync_texts.h"

namespace {

constexpr std::size_t count_size = 4;
// Row 4, value 4, interpolation 1, packed; sizeof(sync_key) may include padding and cannot stand
// in for it.
constexpr std::size_t key_size = 9;

bool is_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The bytes of the character that starts at `at`: a whole UTF-8 sequence,
// or 1 for a byte that starts none (an author's name in another encoding
// still maps byte by byte).
std::size_t utf8_length_at(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  else if (lead >= 0xe0 && lead <= 0xef) length = 3;
  else if (lead >= 0xf0 && lead <= 0xf4) length = 4;
  // A sequence cut off by the end of the text counts as single bytes, which also keeps the loop
  // below inside the string.
  if (length == 1 || at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 1;
  }
  return length;
}

// Built from shifts, so the result does not depend on the machine's byte order.
std::uint32_t read_u32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void write_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::string formatted(const char* format, unsigned long long a, unsigned long long b = 0) {
  return sync_formatted(format, a, b);
}

}  // namespace

std::string track_file_name(const std::string& path, const std::string& track_name) {
  std::string name = path + "_";
  for (char c : track_name) {
    if (is_letter_or_digit(c) || c == '.' || c == '_' || c == '/') {
      name += c;
    } else {
      // Room for '-', two digits and the closing zero. A space becomes -20, and '-' itself -2D, so
      // an escape cannot be confused with a plain character. Without the cast to unsigned char, a
      // negative char would print as more than two digits.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "-%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      name += escaped;
    }
  }
  return name + ".track";
}

std::string glsl_track_name(const std::string& track_name) {
  std::string name;
  name.reserve(track_name.size());
  // Different names can end up the same: "a b" and "a-b" both give a_b.
  for (std::size_t at = 0; at < track_name.size(); at += utf8_length_at(track_name, at)) {
    const char c = track_name[at];
    name += is_letter_or_digit(c) || c == '_' ? c : '_';
  }
  return name;
}

bool decode_track_file(const std::vector<std::uint8_t>& bytes, std::vector<sync_key>& keys,
                       std::string& problem) {
  if (bytes.size() < count_size) {
    problem = formatted(sync_texts::track_too_short, bytes.size());
    return false;
  }
  const std::uint64_t count = read_u32(bytes.data());
  // In 64 bits, as a 32-bit count times 9 can exceed 32 bits. Two keys need 4 + 2 * 9 = 22 bytes.
  // The size must match before reserve, so that a wrong count cannot ask for memory the file does
  // not account for.
  const std::uint64_t expected = count_size + count * key_size;
  if (bytes.size() != expected) {
    problem = formatted(sync_texts::track_size_mismatch, count, bytes.size());
    return false;
  }
  std::vector<sync_key> read;
  read.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* at = bytes.data() + count_size + i * key_size;
    sync_key key;
    key.row = read_u32(at);
    const std::uint32_t bits = read_u32(at + 4);
    std::memcpy(&key.value, &bits, sizeof key.value);
    key.interpolation = at[8];
    // Equal rows are refused too, which keeps rows unique. Messages count keys from 1.
    if (!read.empty() && key.row <= read.back().row) {
      problem = formatted(sync_texts::track_rows_out_of_order, i + 1, key.row);
      return false;
    }
    if (key.interpolation >= sync_interpolation_count) {
      problem = formatted(sync_texts::track_bad_interpolation, i + 1, key.interpolation);
      return false;
    }
    if (!std::isfinite(key.value)) {
      problem = formatted(sync_texts::track_value_not_finite, i + 1, key.row);
      return false;
    }
    read.push_back(key);
  }
  keys = std::move(read);
  return true;
}

std::vector<std::uint8_t> encode_track_file(const std::vector<sync_key>& keys) {
  std::vector<std::uint8_t> out;
  out.reserve(count_size + keys.size() * key_size);
  write_u32(out, static_cast<std::uint32_t>(keys.size()));
  for (const sync_key& key : keys) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &key.value, sizeof bits);
    write_u32(out, key.row);
    write_u32(out, bits);
    out.push_back(key.interpolation);
  }
  return out;
}
