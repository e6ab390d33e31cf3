#include "resources/source_map.h"

void source_map::add_line(const std::string& file, std::int32_t line) {
  // Consecutive lines nearly always share a file; the last one is checked
  // first so that a long text does not search the list for every line.
  std::uint32_t index = 0;
  if (!lines.empty() && files[lines.back().file_index] == file) {
    index = lines.back().file_index;
  } else {
    while (index < files.size() && files[index] != file) ++index;
    if (index == files.size()) files.push_back(file);
  }
  lines.push_back({index, line});
}

source_location source_map::locate(std::int64_t expanded_line) const {
  if (expanded_line < 1 || static_cast<std::uint64_t>(expanded_line) > lines.size()) return {};
  const origin& found = lines[static_cast<std::size_t>(expanded_line - 1)];
  return {files[found.file_index], found.line};
}
