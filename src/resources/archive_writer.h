#pragma once
// Writes demo archives ("KSR3"): used by kestrune-pack and by tests that need
// real archives.

#include <cstdint>
#include <string>
#include <vector>

struct archive_source {
  std::string name;                 // resource name, fewer than 200 bytes
  std::vector<std::uint8_t> bytes;  // uncompressed content
};

// Writes `entries` in the given order, each compressed at zlib's best level,
// to a temporary file beside `path` that is renamed into place. On failure
// returns false, leaves no file behind and puts one line in `error`.
bool write_archive(const std::string& path, const std::vector<archive_source>& entries,
                   std::string& error);

struct archive_totals {
  std::uint64_t entries = 0;
  std::uint64_t bytes_in = 0;   // uncompressed content
  std::uint64_t bytes_out = 0;  // the archive file's size
};

// The same, also reporting what was written.
bool write_archive(const std::string& path, const std::vector<archive_source>& entries,
                   archive_totals& totals, std::string& error);
