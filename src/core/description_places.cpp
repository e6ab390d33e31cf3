/*
 * Turns a parsed value's byte offset back into file and line: parse builds one table from
 * rewritten to expanded bytes and one of line starts, and place_of goes through them in that
 * order.
 */
#include "core/description_places.h"

#include <algorithm>

#include "core/json_text.h"

bool description_places::parse(const std::string& expanded, const source_map& origins,
                               Json::Value& root, std::string& errors) {
  lines = origins;
  line_starts.assign(1, 0);
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    if (expanded[i] == '\n') line_starts.push_back(i + 1);
  }
  origins_in_text.clear();
  return parse_rewritten_text(double_quote_strings(expanded, &origins_in_text), root, errors);
}

std::string description_places::place_of(const Json::Value& value) const {
  const std::ptrdiff_t offset = value.getOffsetStart();
  if (offset < 0 || static_cast<std::size_t>(offset) >= origins_in_text.size()) return {};
  const std::size_t in_text = origins_in_text[static_cast<std::size_t>(offset)];
  const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), in_text);
  // The index of the first line start past the byte is the byte's line counted from 1: with starts
  // 0, 5 and 9, byte 5 gives 2.
  const source_location where = lines.locate(after - line_starts.begin());
  if (where.file.empty()) return {};
  return where.file + ":" + std::to_string(where.line);
}
