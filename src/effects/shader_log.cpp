/*
 * Splits a driver's log into lines, parses each into a location, a severity and a message, and
 * then maps the location back to the author's file. The small readers share one convention: a
 * position passed by reference that moves forward over what they accept. parse_line tries the
 * severity first, then the location, then the severity again if it has not been seen, since
 * drivers differ in that order. A line that does not fit is kept whole, so no text is lost except
 * blank lines.
 */
#include "effects/shader_log.h"

#include <cctype>
#include <cstdint>
#include <cstddef>
#include <utility>

namespace {

// Digits at `pos` as a number; false when there are none or too many.
bool read_number(const std::string& text, std::size_t& pos, std::int32_t& value) {
  const std::size_t begin = pos;
  std::int64_t number = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
    number = number * 10 + (text[pos] - '0');
    // Checked after each digit, so the 64-bit number cannot overflow however long the run of
    // digits is. On failure `pos` may already have moved, which is why read_location works on a
    // copy.
    if (number > INT32_MAX) return false;
    ++pos;
  }
  value = static_cast<std::int32_t>(number);
  return pos > begin;
}

bool skip(const std::string& text, std::size_t& pos, const std::string& expected) {
  // `pos` may equal the size of the text but not exceed it, or compare throws.
  if (text.compare(pos, expected.size(), expected) != 0) return false;
  pos += expected.size();
  return true;
}

void skip_blanks(const std::string& text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

// Only the text is lowered, so `word` must be given in lower case. This is a prefix test: "errors"
// also starts with "error".
bool starts_with_word(const std::string& text, std::size_t pos, const char* word) {
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (pos + i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
  }
  return true;
}

// "error:"/"warning:" (any case), with an optional code ("error C0000:").
void read_severity(const std::string& text, std::size_t& pos, shader_log_entry& entry) {
  skip_blanks(text, pos);
  std::size_t word_end = pos;
  if (starts_with_word(text, pos, "warning")) {
    entry.warning = true;
    word_end = pos + 7;
  } else if (starts_with_word(text, pos, "error")) {
    word_end = pos + 5;
  } else {
    return;
  }
  // Jumping to the next colon also drops a code: from "error C0000: msg" the rest is " msg".
  // Without a colon `pos` stays, and the word remains part of the message.
  const std::size_t colon = text.find(':', word_end);
  if (colon != std::string::npos) pos = colon + 1;
}

// "0:12(5):" or "0:12:" (Mesa, AMD) and "0(12) :" (NVIDIA), at `pos`.
bool read_location(const std::string& text, std::size_t& pos, shader_log_entry& entry) {
  // `pos` moves only when the whole location matches. `entry` may be partly filled on failure, so
  // the caller has to reset it.
  std::size_t at = pos;
  std::int32_t source = 0;
  // The first number is the index of the source string; it is needed to recognise the form but is
  // not kept.
  if (!read_number(text, at, source)) return false;
  if (skip(text, at, ":")) {
    if (!read_number(text, at, entry.line)) return false;
    if (skip(text, at, "(")) {
      if (!read_number(text, at, entry.column) || !skip(text, at, ")")) return false;
    }
  } else if (skip(text, at, "(")) {
    if (!read_number(text, at, entry.line) || !skip(text, at, ")")) return false;
  } else {
    return false;
  }
  // The form "0(12) :" has a blank before its colon.
  skip_blanks(text, at);
  if (!skip(text, at, ":")) return false;
  pos = at;
  return true;
}

shader_log_entry parse_line(const std::string& line) {
  shader_log_entry entry;
  std::size_t pos = 0;
  bool severity_first = false;
  if (starts_with_word(line, 0, "error:") || starts_with_word(line, 0, "warning:")) {
    read_severity(line, pos, entry);
    skip_blanks(line, pos);
    severity_first = true;
  }
  if (!read_location(line, pos, entry)) {
    // Drops the line, column or warning flag that the failed attempt may have set.
    entry = shader_log_entry{};
    entry.message = line;
    return entry;
  }
  // A second read after a leading severity could take a message that itself begins with "error"
  // for another severity and cut it.
  if (!severity_first) read_severity(line, pos, entry);
  skip_blanks(line, pos);
  entry.message = line.substr(pos);
  return entry;
}

}  // namespace

std::vector<shader_log_entry> parse_shader_log(const std::string& log) {
  std::vector<shader_log_entry> entries;
  std::size_t pos = 0;
  while (pos < log.size()) {
    std::size_t end = log.find('\n', pos);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(pos, end - pos);
    // May step one past the end when the last line has no newline; the loop condition then stops.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    entries.push_back(parse_line(line));
  }
  return entries;
}

std::vector<placed_shader_message> place_shader_log(const std::string& log,
                                                    const source_map& origins,
                                                    const std::string& compiled_file) {
  std::vector<placed_shader_message> placed;
  for (const shader_log_entry& entry : parse_shader_log(log)) {
    placed_shader_message message{compiled_file, 0, 0, entry.warning, entry.message};
    const source_location origin = origins.locate(entry.line);
    if (entry.line > 0 && !origin.file.empty()) {
      message.file = origin.file;
      message.line = origin.line;
      // The column is copied only together with a known line, since it means nothing without one.
      message.column = entry.column;
    }
    placed.push_back(std::move(message));
  }
  return placed;
}
