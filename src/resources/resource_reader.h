#pragma once
// Reading named resources through a demo_filesystem.

#include <cstdint>
#include <string>
#include <vector>

#include "resources/loose_file.h"

class demo_filesystem;
class source_map;

// The bytes of one resource; empty when it is missing.
std::vector<std::uint8_t> read_resource(const demo_filesystem& fs, const std::string& name);
// True when `name` can be read, asked without a line for a missing file:
// for resources whose absence is a normal state.
bool resource_exists(const demo_filesystem& fs, const std::string& name);
// What stands at `name` where `fs` reads: in an archive an entry (a regular
// file) or nothing, on disk whatever is there.
loose_entry resource_entry_at(const demo_filesystem& fs, const std::string& name);
// The same bytes as a string, unchanged.
std::string read_text(const demo_filesystem& fs, const std::string& name);
// A text resource with its "#include " lines expanded, one level deep.
std::string read_with_includes(const std::string& name, const demo_filesystem& fs);
// The same, recording where each line of the result came from.
std::string read_with_includes(const std::string& name, const demo_filesystem& fs,
                               source_map& origins);
