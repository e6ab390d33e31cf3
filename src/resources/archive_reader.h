#pragma once
// Reads a demo archive file into memory, checking every size against the
// file so that a damaged archive is reported instead of trusted.

#include <string>
#include <vector>

#include "resources/archive_entry.h"

enum class archive_status {
  loaded,     // header, table and (when asked) every entry are sound
  missing,    // no such regular file, or it cannot be opened
  bad_magic,  // the first four bytes are not "KSR3"
  empty,      // the entry count is 0
  damaged,    // `problem` says what and where
};

enum class archive_content { table_only, inflated };

// On any status but `loaded`, `entries` is left empty.
archive_status read_archive(const std::string& path, archive_content content,
                            std::vector<archive_entry>& entries, std::string& problem);
