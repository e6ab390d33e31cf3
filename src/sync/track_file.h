#pragma once
// Track files as the sync editor saves them, and the names tracks take in
// file names and in shaders.

#include <cstdint>
#include <string>
#include <vector>

#include "sync/sync_track.h"

// PATH_NAME.track, with every character of NAME other than a letter, a
// digit, '.', '_' or '/' written as '-' and two upper-case hex digits.
std::string track_file_name(const std::string& path, const std::string& track_name);

// The track's name with every character that cannot stand in a GLSL name
// replaced by one '_'; a character is a UTF-8 sequence (é is one '_').
std::string glsl_track_name(const std::string& track_name);

// Little-endian: a 32-bit key count, then per key a 32-bit row, a 32-bit
// float and one byte of interpolation. False, with `problem` saying what is
// wrong and `keys` untouched, for a damaged file.
bool decode_track_file(const std::vector<std::uint8_t>& bytes, std::vector<sync_key>& keys,
                       std::string& problem);
std::vector<std::uint8_t> encode_track_file(const std::vector<sync_key>& keys);
