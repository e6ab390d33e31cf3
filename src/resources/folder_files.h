#pragma once
// The regular files under a folder, by name relative to it: what
// kestrune-pack and export-web pack.

#include <filesystem>
#include <string>
#include <vector>

// Every regular file under `dir` by its name relative to `dir` with '/'
// separators, sorted; a file that is `skip`, or under the folder `skip`,
// is left out. False with one line in `error` when the folder cannot be read.
bool collect_file_names(const std::filesystem::path& dir, const std::filesystem::path& skip,
                        std::vector<std::string>& names, std::string& error);
