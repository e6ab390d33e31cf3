#pragma once
// Where each line of an "#include "-expanded text came from, so that a
// compiler's line number in the expanded text can be shown to the author as
// the file and line they wrote.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct source_location {
  std::string file;       // resource name; empty when the line is unknown
  std::int32_t line = 0;  // 1-based; 0 when unknown
};

class source_map {
public:
  // Records that the next line of the expanded text is `line` of `file`.
  void add_line(const std::string& file, std::int32_t line);
  // The origin of line `expanded_line` (1-based) of the expanded text; an
  // empty location for a line the text does not have.
  source_location locate(std::int64_t expanded_line) const;
  std::size_t line_count() const { return lines.size(); }

private:
  struct origin {
    std::uint32_t file_index;
    std::int32_t line;
  };
  std::vector<std::string> files;
  std::vector<origin> lines;
};
