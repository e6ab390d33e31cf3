/*
 * Parses the description and answers where each value came from. Two mappings are chained: a byte
 * offset in the rewritten text the parser reads leads to an offset in the expanded text, and the
 * line there leads through the source map to the author's file and line. JSON paths are stored by
 * the address of each value, so copying or moving the tree breaks the lookup. parse() must run
 * before any question about a place or path.
 */
#include "check/description_source.h"

#include <algorithm>
#include <cstdlib>

#include "check/check_texts.h"
#include "core/core_texts.h"
#include "core/json_text.h"

namespace {

// jsoncpp's first error: "* Line 3, Column 5\n  Missing ',' ...\n".
bool first_error(const std::string& errors, std::size_t& line, std::size_t& column,
                 std::string& message) {
  const std::size_t at = errors.find("* Line ");
  if (at == std::string::npos) return false;
  char* end = nullptr;
  line = std::strtoul(errors.c_str() + at + 7, &end, 10);
  const std::size_t comma = errors.find("Column ", at);
  if (comma == std::string::npos) return false;
  column = std::strtoul(errors.c_str() + comma + 7, &end, 10);
  const std::size_t text_start = errors.find('\n', comma);
  if (text_start == std::string::npos) return false;
  std::size_t text_end = errors.find('\n', text_start + 1);
  // The last message may lack a final line feed; it then runs to the end of the string.
  if (text_end == std::string::npos) text_end = errors.size();
  message = errors.substr(text_start + 1, text_end - text_start - 1);
  const std::size_t first = message.find_first_not_of(' ');
  // A message of nothing but spaces has no first character to keep and becomes empty.
  message.erase(0, first == std::string::npos ? message.size() : first);
  return true;
}

std::vector<std::size_t> find_line_starts(const std::string& text) {
  // "ab\ncd" gives 0 and 3. A text ending in a line feed gets a last start equal to its size,
  // which locate_offset relies on for offsets at the very end.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  return starts;
}

}  // namespace

bool description_source::parse(const std::string& expanded, const source_map& origins,
                               Json::Value& root) {
  text = expanded;
  lines = origins;
  line_starts = find_line_starts(text);
  origins_in_text.clear();
  rewritten = double_quote_strings(text, &origins_in_text);
  // Cleared before parsing, so after a failure no address from an earlier tree is still taken for
  // a known value.
  paths.clear();
  std::string errors;
  if (!parse_rewritten_text(rewritten, root, errors)) {
    std::size_t line = 0;
    std::size_t column = 0;
    // Stays the parser's whole error text when first_error cannot take it apart, as that function
    // sets the message only once it has found all the pieces.
    std::string message = errors;
    error = check_problem{};
    if (first_error(errors, line, column, message)) {
      error.where = locate_line_column(line, column);
    } else {
      error.where.file = core_texts::description_name;
    }
    error.message = check_texts::not_json + message;
    return false;
  }
  index(root, std::string());
  return true;
}

void description_source::index(const Json::Value& value, const std::string& path) {
  // Parents are recorded before their children. The root has the empty path, so its members get no
  // leading dot: "flow", then "flow[3]", then "flow[3].end".
  paths.emplace(&value, path);
  if (value.isObject()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      index(*it, path.empty() ? it.name() : path + "." + it.name());
  } else if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i)
      index(value[i], path + "[" + std::to_string(i) + "]");
  }
}

std::string description_source::path_of(const Json::Value& value) const {
  const auto found = paths.find(&value);
  return found != paths.end() ? found->second : std::string();
}

check_location description_source::locate(const Json::Value& value) const {
  // Values outside the tree, such as a temporary or a copy, have no offset in this text, so they
  // get the description's name with line and column 0.
  if (paths.count(&value) == 0) return check_location{core_texts::description_name, 0, 0};
  return locate_offset(static_cast<std::size_t>(value.getOffsetStart()));
}

const Json::Value* description_source::member(const Json::Value& object, const char* key) {
  if (!object.isObject()) return nullptr;
  return object.find(key, key + std::char_traits<char>::length(key));
}

check_location description_source::locate_offset(std::size_t rewritten_offset) const {
  // An offset past the rewritten text is taken as the end of the expanded text.
  const std::size_t offset = rewritten_offset < origins_in_text.size()
                                 ? origins_in_text[rewritten_offset]
                                 : text.size();
  // upper_bound finds the first line starting after the offset, so the one before it holds the
  // offset. In "ab\ncd" offset 4 lies past starts 0 and 3, giving index 1 and column 4 - 3 + 1 =
  // 2. The first start is 0, so there is always a line before.
  const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
  const std::size_t line_index = static_cast<std::size_t>(after - line_starts.begin()) - 1;
  const source_location origin = lines.locate(static_cast<std::int64_t>(line_index) + 1);
  if (origin.file.empty()) {
    // Past the last line (a text that ends too early): its last line's end.
    if (line_index == 0) return check_location{core_texts::description_name, 0, 0};
    return locate_offset_in_line(line_index - 1);
  }
  return check_location{origin.file, origin.line,
                        static_cast<std::int32_t>(offset - line_starts[line_index]) + 1};
}

check_location description_source::locate_offset_in_line(std::size_t line_index) const {
  const source_location origin = lines.locate(static_cast<std::int64_t>(line_index) + 1);
  if (origin.file.empty()) return check_location{core_texts::description_name, 0, 0};
  // Needs a following line start, which holds because the caller passes the index before an
  // existing line. The length includes the line feed, so "ab\n" gives column 3, just after the
  // visible text.
  const std::size_t length = line_starts[line_index + 1] - line_starts[line_index];
  return check_location{origin.file, origin.line, static_cast<std::int32_t>(length)};
}

// A parser's line and column (1-based) in the rewritten text.
check_location description_source::locate_line_column(std::size_t line, std::size_t column) const {
  // Lines are counted in the rewritten text because that is what the parser counted. If the text
  // has fewer lines than asked for, the last start found is used.
  std::size_t line_start = 0;
  for (std::size_t seen = 1; seen < line && line_start < rewritten.size(); ++seen) {
    const std::size_t end = rewritten.find('\n', line_start);
    if (end == std::string::npos) break;
    line_start = end + 1;
  }
  // The column is 1-based; 0 is treated like 1 to keep the subtraction from wrapping around.
  return locate_offset(line_start + (column > 0 ? column - 1 : 0));
}

check_problem description_source::problem_at(const Json::Value& at, const char* key,
                                             check_severity severity,
                                             const std::string& message) const {
  check_problem problem;
  problem.severity = severity;
  // When the key is absent the place falls back to `at`, but the path below still names the key. A
  // missing "end" in the fourth flow entry is reported at that entry as "flow[3].end: " and the
  // message.
  const Json::Value* value = key != nullptr ? member(at, key) : &at;
  problem.where = locate(value != nullptr ? *value : at);
  problem.path = path_of(at);
  if (key != nullptr) problem.path += problem.path.empty() ? key : std::string(".") + key;
  problem.message = problem.path.empty() ? message : problem.path + ": " + message;
  return problem;
}
