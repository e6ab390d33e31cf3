/*
 * Turns a script engine failure into one line of text and passes it to the installed handler or to
 * standard error. report_failure_of first checks that the failure belongs to the script, then
 * script_error tries the script file and falls back to the description's place for inline text.
 * The handler is shared by the whole program and is read at each report.
 */
#include "effects/script_failure_text.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "effects/effect_messages.h"

namespace {

// Set by a driver on the main thread before it plays.
script_failure_handler failure_handler;

}  // namespace

std::string script_error_line(const std::string& where, std::int32_t line, const std::string& message) {
  std::string text = where;
  if (line > 0) text += ":" + std::to_string(line);
  return text + ": " + effect_messages::script_error + ": " + message;
}

std::string script_file_error(const script_text& script, const script_failure& failure) {
  if (script.file.empty()) return {};
  const auto inline_lines =
      static_cast<std::int32_t>(std::count(script.inline_text.begin(), script.inline_text.end(), '\n')) + 1;
  if (failure.line > inline_lines) {
    const source_location origin = script.file_lines.locate(failure.line - inline_lines);
    if (!origin.file.empty()) return script_error_line(origin.file, origin.line, failure.message);
  }
  if (failure.line == 0) return script_error_line(script.file, 0, failure.message);
  return {};
}

std::string script_error(const script_text& script, const std::string& place, const script_failure& failure) {
  const std::string in_file = script_file_error(script, failure);
  if (!in_file.empty()) return in_file;
  const std::string where = place.empty() ? std::string(effect_messages::inline_script) : place;
  // No line is passed because `place` already carries its own.
  return script_error_line(where, 0, std::string(script.key) + ": " + failure.message);
}

void set_script_failure_handler(script_failure_handler handler) { failure_handler = std::move(handler); }

void report_script_failure(const std::string& line) {
  if (failure_handler) {
    failure_handler(line);
    return;
  }
  std::cerr << line << std::endl;
}

void report_failure_of(const script_text& script, const std::string& place, const std::string& source,
                       std::uint64_t failures_before) {
  const script_failure& failure = script_engine_last_failure();
  // An unchanged count means the last failure is an older one; another source means it came from a
  // different script.
  if (failure.count == failures_before || failure.source != source) return;
  report_script_failure(script_error(script, place, failure));
}
