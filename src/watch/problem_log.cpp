#include "watch/problem_log.h"

#include <iostream>
#include <utility>
#include <vector>

#include "effects/shader_log.h"
#include "resources/loose_file.h"
#include "resources/resource_reader.h"
#include "resources/source_map.h"
#include "watch/watch_texts.h"

namespace {

constexpr std::size_t kept_problems = 8;

std::string one_line(const std::string& text) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// "file:line:column: error: message", leaving out what is not known.
std::string located(const placed_shader_message& entry) {
  std::string text = entry.file;
  if (entry.line > 0) {
    text += ":" + std::to_string(entry.line);
    if (entry.column > 0) text += ":" + std::to_string(entry.column);
  }
  text += std::string(": ") + (entry.warning ? watch_texts::warning : watch_texts::error) + ": " +
          entry.message;
  return text;
}

}  // namespace

problem_log::problem_log(std::function<const demo_filesystem*()> filesystem_of_demo)
    : reader(std::move(filesystem_of_demo)) {
  set_shader_failure_observer([this](const shader_failure& failure) { shader_failed(failure); });
}

problem_log::~problem_log() { set_shader_failure_observer({}); }

void problem_log::report(const std::string& problem) {
  const std::string line = one_line(problem);
  if (!reported_this_round.insert(line).second) return;
  ++total;
  last_problems.push_back(line);
  if (last_problems.size() > kept_problems) last_problems.pop_front();
  std::cerr << watch_texts::prefix << line << std::endl;
}

void problem_log::shader_failed(const shader_failure& failure) {
  // A shader that is not there compiles as an empty text; the compiler's
  // complaint about that would say nothing of the missing file.
  if (failure.failed_stage != shader_failure::stage::link && !failure.name.empty() &&
      !is_regular_loose_file(failure.name)) {
    placed_shader_message missing;
    missing.file = failure.name;
    missing.message = watch_texts::missing_file + failure.name + watch_texts::missing_file_end;
    report(located(missing));
    return;
  }
  // The driver numbers the lines of the text it compiled; reading the
  // shader again with its origins recorded tells which file and line each
  // of them was.
  source_map origins;
  const demo_filesystem* fs = reader ? reader() : nullptr;
  if (fs != nullptr && !failure.compiled_text.empty()) {
    read_with_includes(failure.name, *fs, origins);
  }
  bool any_error = false;
  for (const placed_shader_message& entry : place_shader_log(failure.log, origins, failure.name)) {
    if (entry.warning) continue;
    any_error = true;
    report(located(entry));
  }
  if (!any_error) {
    placed_shader_message whole;
    whole.file = failure.name;
    whole.message = failure.log.empty() ? std::string("rejected by the driver") : failure.log;
    report(located(whole));
  }
}

void problem_log::new_round() { reported_this_round.clear(); }

std::string problem_log::first_since(std::size_t mark) const {
  if (mark >= total) return {};
  const std::size_t back = total - mark;  // problems since the mark
  if (back > last_problems.size()) return last_problems.front();
  return last_problems[last_problems.size() - back];
}
