#pragma once
// One entry of a loaded demo archive, held in memory from open to close.

#include <cstdint>
#include <memory>
#include <string>

struct archive_entry {
  std::string name;                      // the table's name, up to its NUL
  std::uint32_t uncompressed_size = 0;   // the size every read returns
  std::uint32_t compressed_size = 0;     // bytes in the archive's data area
  std::uint32_t reserved = 0;            // third word of the record, unused
  std::unique_ptr<std::uint8_t[]> data;  // uncompressed_size inflated bytes
                                         // (null when not inflated or empty)
};
