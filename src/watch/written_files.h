#pragma once
// Watch's own writes of the demo's files (the sync editor's save, the track
// panel's Ctrl+S): each written beside its file and renamed over it, so that
// a reader sees the old file or the new one, never a part; and what was
// written remembered, so that watch does not read its own save again as a
// change.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "watch/demo_files.h"

// `bytes` under NAME + `temporary_suffix`, flushed and closed, then renamed
// over NAME; the folders above it are made. `why` gets the system's reason
// for a failure.
bool write_file_atomically(const std::string& name, const std::vector<std::uint8_t>& bytes,
                           const char* temporary_suffix, std::string& why);

// The files written, by name, with what each holds.
using written_files = std::map<std::string, std::vector<std::uint8_t>>;
// Takes out of `changed` the files whose bytes are still those written.
void drop_unchanged_writes(const written_files& written, file_set& changed);
