#include "resources/include_expansion.h"

#include <algorithm>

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

std::string expand_includes(const std::string& top_name, const std::string& source,
                            const text_reader& read) {
  std::string result;
  result.reserve(source.size());
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string::npos) end = source.size();
    const std::string line = source.substr(pos, end - pos);
    pos = end + 1;
    if (line.compare(0, include_keyword.size(), include_keyword) == 0) {
      const std::string name = trimmed(line.substr(include_keyword.size()));
      result += read(include_path(top_name, name));
    } else {
      result += line;
    }
    result += '\n';
  }
  return result;
}
