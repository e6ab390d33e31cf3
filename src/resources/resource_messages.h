#pragma once
// Every text the resource layer prints, in one place.

#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/loose_file.h"

namespace resource_messages {

extern const char* const open_banner;
extern const char* const close_banner;
// Printed as is: a line feed before and after, no further end of line.
extern const char* const archive_not_valid;
extern const char* const archive_damaged_prefix;
extern const char* const file_not_found_prefix;

std::string file_too_large(const std::string& name, std::uint64_t size);
std::string expansion_too_large(const std::string& name, std::uint64_t limit);

// What is wrong with a damaged archive; follows archive_damaged_prefix.
std::string header_cut();
std::string table_past_end(std::uint32_t count, std::uint64_t needed, std::uint64_t file_size);
std::string table_unreadable(std::uint32_t count);
std::string table_no_memory();
std::string archive_too_large(std::uint64_t total, std::uint64_t limit);
std::string name_without_nul(std::size_t index);
std::string data_past_end(const std::string& name, std::size_t index, std::uint64_t end,
                          std::uint64_t file_size);
std::string impossible_size(const std::string& name, std::size_t index, std::uint32_t size,
                            std::uint32_t compressed);
std::string no_memory(const std::string& name, std::size_t index, std::uint32_t size);
std::string data_unreadable(const std::string& name, std::size_t index);
std::string inflate_failed(const std::string& name, std::size_t index, const char* zlib_error);
std::string inflates_longer(const std::string& name, std::size_t index, std::uint32_t size);
std::string inflates_shorter(const std::string& name, std::size_t index, std::uint64_t produced,
                             std::uint32_t size);

// What is said of a name at which something other than a regular file
// stands, after the name: "is a folder, not a regular file", ...
std::string not_a_file(loose_entry entry);

// A name as it can appear inside a one-line message: in double quotes, with
// control bytes, quotes and backslashes escaped.
std::string quoted(const std::string& name);

}  // namespace resource_messages
