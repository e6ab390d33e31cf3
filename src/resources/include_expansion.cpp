#include "resources/include_expansion.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "resources/resource_messages.h"
#include "resources/source_map.h"

namespace {

const std::string include_keyword = "#include ";

bool is_separator(char c) { return c == '/' || c == '\\'; }

// isspace of the default "C" locale, fixed here so that a locale another
// part of the program selects cannot change which names are found.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool starts_with_drive(const std::string& s) {
  const char c = s.empty() ? 0 : s[0];
  return s.size() >= 2 && s[1] == ':' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

std::string trimmed(const std::string& s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && is_blank(s[begin])) ++begin;
  while (end > begin && is_blank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// Everything before the last separator; a root ("/", "C:/") keeps its
// separator so that names below it stay rooted.
std::string directory_part(const std::string& name) {
  const std::size_t last = name.find_last_of("/\\");
  if (last == std::string::npos) return {};
  std::string dir = name.substr(0, last);
  if (dir.empty() || (dir.size() == 2 && starts_with_drive(dir))) dir += name[last];
  return dir;
}

std::string append_path(const std::string& dir, const std::string& name) {
  if (starts_with_drive(name)) return name;
  if (!name.empty() && is_separator(name[0])) {
    // A rooted name keeps only the drive of the directory, if it has one.
    return starts_with_drive(dir) ? dir.substr(0, 2) + name : name;
  }
  if (dir.empty()) return name;
  if (is_separator(dir.back())) return dir + name;
  return dir + '/' + name;
}

}  // namespace

std::string include_path(const std::string& top_name, const std::string& include_name) {
  std::string full = append_path(directory_part(top_name), include_name);
  std::replace(full.begin(), full.end(), '\\', '/');
  return full;
}

namespace {

// Every line of an included text, the last one too when it has no line end.
void map_included_lines(const std::string& file, const std::string& text, source_map& origins) {
  std::int32_t line = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    origins.add_line(file, ++line);
    const std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) return;
    pos = end + 1;
  }
}

// An expanded text that outgrows the bound is given up like a resource that
// is missing: one line says why, the result is empty.
std::string too_large(const std::string& top_name, source_map* origins) {
  std::cout << resource_messages::expansion_too_large(top_name, max_expanded_text_size)
            << std::endl;
  if (origins != nullptr) *origins = source_map{};
  return {};
}

// Whether `more` bytes and their line end would bring the text to the
// bound; the text itself always stays below it.
bool would_reach_bound(const std::string& text, std::size_t more) {
  return more + 1 >= max_expanded_text_size - text.size();
}

std::string expand(const std::string& top_name, const std::string& source, const text_reader& read,
                   source_map* origins) {
  if (source.size() >= max_expanded_text_size) return too_large(top_name, origins);
  std::string result;
  result.reserve(source.size());
  std::size_t pos = 0;
  std::int32_t line_number = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string::npos) end = source.size();
    const std::string line = source.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (line.compare(0, include_keyword.size(), include_keyword) == 0) {
      const std::string name = include_path(top_name, trimmed(line.substr(include_keyword.size())));
      const std::string text = read(name);
      if (would_reach_bound(result, text.size())) return too_large(top_name, origins);
      result += text;
      if (origins != nullptr) {
        map_included_lines(name, text, *origins);
        // The line end added after the text starts a line of its own only
        // when the text ended in one (or was empty).
        if (text.empty() || text.back() == '\n') origins->add_line(top_name, line_number);
      }
    } else {
      if (would_reach_bound(result, line.size())) return too_large(top_name, origins);
      result += line;
      if (origins != nullptr) origins->add_line(top_name, line_number);
    }
    result += '\n';
  }
  return result;
}

}  // namespace

std::string expand_includes(const std::string& top_name, const std::string& source,
                            const text_reader& read) {
  return expand(top_name, source, read, nullptr);
}

std::string expand_includes(const std::string& top_name, const std::string& source,
                            const text_reader& read, source_map& origins) {
  return expand(top_name, source, read, &origins);
}
