#include "core/json_text.h"

#include <cstddef>
#include <memory>

#include <json/reader.h>

namespace {

// Copies a double-quoted string starting at `at` (its opening quote) and
// returns the position after its closing quote (or the end of the text).
std::size_t copy_double_quoted(const std::string& text, std::size_t at, std::string& out) {
  out += text[at++];
  while (at < text.size()) {
    const char c = text[at++];
    out += c;
    if (c == '\\' && at < text.size()) {
      out += text[at++];
    } else if (c == '"') {
      break;
    }
  }
  return at;
}

// Rewrites a single-quoted string starting at `at` as a double-quoted one:
// an escaped single quote needs no escape any more, a double quote needs one.
std::size_t rewrite_single_quoted(const std::string& text, std::size_t at, std::string& out) {
  out += '"';
  ++at;
  while (at < text.size()) {
    const char c = text[at++];
    if (c == '\\' && at < text.size()) {
      const char escaped = text[at++];
      if (escaped != '\'') out += '\\';
      out += escaped;
    } else if (c == '\'') {
      out += '"';
      return at;
    } else if (c == '"') {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  return at;  // unterminated: the parser reports it
}

// Copies a comment starting at `at` and returns the position after it.
std::size_t copy_comment(const std::string& text, std::size_t at, std::string& out) {
  const bool line_comment = text[at + 1] == '/';
  const std::size_t end = line_comment ? text.find('\n', at) : text.find("*/", at + 2);
  const std::size_t stop = end == std::string::npos ? text.size() : end + (line_comment ? 0 : 2);
  out.append(text, at, stop - at);
  return stop;
}

}  // namespace

std::string double_quote_strings(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = copy_double_quoted(text, at, out);
    } else if (c == '\'') {
      at = rewrite_single_quoted(text, at, out);
    } else if (c == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*')) {
      at = copy_comment(text, at, out);
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

bool parse_description_text(const std::string& text, Json::Value& root, std::string& errors) {
  const std::string json = double_quote_strings(text);
  Json::CharReaderBuilder builder;
  builder["allowSingleQuotes"] = true;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (reader->parse(json.data(), json.data() + json.size(), &root, &errors)) return true;
  root = Json::Value();
  return false;
}
