/*
 * Walks a folder tree and collects sorted relative names, leaving out one given path.
 */
#include "resources/folder_files.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

bool collect_file_names(const fs::path& dir, const fs::path& skip, std::vector<std::string>& names,
                        std::string& error) {
  std::error_code ec;
  // equivalent fails on a path that does not exist, so a missing skip turns the comparison off.
  const bool skipping = !skip.empty() && fs::exists(skip, ec);
  fs::recursive_directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (skipping && fs::equivalent(it->path(), skip, type_ec)) {
      // Without this the walk would still enter the skipped folder and list its files.
      if (it->is_directory(type_ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(type_ec)) continue;
    names.push_back(it->path().lexically_relative(dir).generic_string());
  }
  if (ec) {
    error = "cannot read the folder " + dir.string() + ": " + ec.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}
