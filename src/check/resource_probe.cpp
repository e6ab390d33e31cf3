/*
 * Answers whether a resource name can be read, words the message when it cannot, and reads a text
 * with its includes expanded. The filesystem's state decides where a name is looked up: in the
 * archive's entries, or among files on disk. Reading reuses the same lookup for each include, so
 * an include is judged by the same rules as a resource named directly.
 */
#include "check/resource_probe.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "check/check_texts.h"
#include "check/problem_list.h"
#include "resources/demo_filesystem.h"
#include "resources/include_expansion.h"
#include "resources/loose_file.h"
#include "resources/resource_messages.h"
#include "resources/resource_reader.h"
#include "resources/source_map.h"

namespace {

const std::string include_keyword = "#include ";

bool loose_file_exists(const std::string& name) {
  std::error_code error;
  // The overload with an error code returns false instead of throwing when the path cannot be
  // examined.
  return !name.empty() && std::filesystem::is_regular_file(name, error);
}

// The 1-based numbers of the lines of `source` that the expansion replaces,
// in the order it reads their files.
std::vector<std::int32_t> include_lines(const std::string& source) {
  // For "a\n#include x\nb\n#include y" the result is 2, 4.
  std::vector<std::int32_t> lines;
  std::int32_t line = 1;
  std::size_t pos = 0;
  while (pos < source.size()) {
    // Compared only at the start of a line, so an indented "#include " gets no number.
    if (source.compare(pos, include_keyword.size(), include_keyword) == 0) lines.push_back(line);
    const std::size_t end = source.find('\n', pos);
    if (end == std::string::npos) break;
    pos = end + 1;
    ++line;
  }
  return lines;
}

}  // namespace

resource_probe::resource_probe(const demo_filesystem& filesystem) : fs(filesystem) {}

resource_presence resource_probe::find(const std::string& name) const {
  if (fs.state() == state_archive) {
    if (fs.find_entry(name) != nullptr) return resource_presence::present;
    // In archive mode the disk is consulted only to choose between hidden and missing; a loose
    // file never makes the name present.
    return loose_file_exists(name) ? resource_presence::hidden : resource_presence::missing;
  }
  if (loose_file_exists(name)) return resource_presence::present;
  return loose_entry_at(name) == loose_entry::nothing ? resource_presence::missing : resource_presence::not_a_file;
}

std::string resource_probe::absence_message(const std::string& name, resource_presence presence) {
  // not_a_file looks at the disk again to name what stands there; a value other than not_a_file or
  // hidden gets the "missing" ending.
  if (presence == resource_presence::not_a_file) {
    return check_texts::missing_file + name + check_texts::not_a_file_mid +
           resource_messages::not_a_file(loose_entry_at(name));
  }
  return check_texts::missing_file + name +
         (presence == resource_presence::hidden ? check_texts::hidden_file_end
                                                : check_texts::missing_file_end);
}

std::string resource_probe::read_with_includes(const std::string& name, source_map& origins,
                                               problem_list& problems) const {
  const std::string source = read_text(fs, name);
  const std::vector<std::int32_t> lines = include_lines(source);
  std::size_t next = 0;
  return expand_includes(
      name, source,
      [&](const std::string& include) {
        const std::int32_t line = next < lines.size() ? lines[next] : 0;
        ++next;
        const resource_presence presence = find(include);
        if (presence != resource_presence::present) {
          check_problem problem;
          problem.where = check_location{name, line, 0};
          // The first character of the absence message, its opening quote, is cut off because the
          // text is joined to missing_include.
          problem.message = std::string(check_texts::missing_include) +
                            absence_message(include, presence).substr(1);
          problems.add(problem);
        }
        return read_text(fs, include);
      },
      origins);
}
