#pragma once
// Reading one resource from a file on disk, in one read.

#include <cstdint>
#include <string>
#include <vector>

// The whole file `name` (relative to the working directory). A missing or
// unreadable file, or one that is not a regular file, prints the
// "ERROR(FILE_NOT_FOUND):" line; a file of 2 GiB or more is refused with a
// line of its own. Both give an empty result.
std::vector<std::uint8_t> read_loose_file(const std::string& name);
// True when `name` is a regular file: a FIFO or a device would block an open
// or never end, so decoders that open a path themselves ask this first.
bool is_regular_loose_file(const std::string& name);

// What stands on disk at `name`, for a message about a resource that is
// not read: nothing, or something other than a regular file.
enum class loose_entry { nothing, regular_file, folder, fifo, socket, device, other };
loose_entry loose_entry_at(const std::string& name);
