#include "core/json_text.h"

#include <cstddef>
#include <memory>

#include <json/reader.h>

namespace {

// The rewritten text, and optionally for each of its bytes the offset of
// the byte of the original text it stands for.
struct rewrite_output {
  std::string& text;
  std::vector<std::size_t>* origins;
  void put(char c, std::size_t from) {
    text += c;
    if (origins != nullptr) origins->push_back(from);
  }
};

// Copies a double-quoted string starting at `at` (its opening quote) and
// returns the position after its closing quote (or the end of the text).
std::size_t copy_double_quoted(const std::string& text, std::size_t at, rewrite_output& out) {
  out.put(text[at], at);
  ++at;
  while (at < text.size()) {
    const char c = text[at];
    out.put(c, at++);
    if (c == '\\' && at < text.size()) {
      out.put(text[at], at);
      ++at;
    } else if (c == '"') {
      break;
    }
  }
  return at;
}

// Rewrites a single-quoted string starting at `at` as a double-quoted one:
// an escaped single quote needs no escape any more, a double quote needs one.
std::size_t rewrite_single_quoted(const std::string& text, std::size_t at, rewrite_output& out) {
  out.put('"', at);
  ++at;
  while (at < text.size()) {
    const std::size_t from = at;
    const char c = text[at++];
    if (c == '\\' && at < text.size()) {
      const char escaped = text[at++];
      if (escaped != '\'') out.put('\\', from);
      out.put(escaped, from + 1);
    } else if (c == '\'') {
      out.put('"', from);
      return at;
    } else if (c == '"') {
      out.put('\\', from);
      out.put('"', from);
    } else {
      out.put(c, from);
    }
  }
  return at;  // unterminated: the parser reports it
}

// Copies a comment starting at `at` and returns the position after it.
std::size_t copy_comment(const std::string& text, std::size_t at, rewrite_output& out) {
  const bool line_comment = text[at + 1] == '/';
  const std::size_t end = line_comment ? text.find('\n', at) : text.find("*/", at + 2);
  const std::size_t stop = end == std::string::npos ? text.size() : end + (line_comment ? 0 : 2);
  for (std::size_t i = at; i < stop; ++i) out.put(text[i], i);
  return stop;
}

}  // namespace

std::string double_quote_strings(const std::string& text) {
  return double_quote_strings(text, nullptr);
}

std::string double_quote_strings(const std::string& text, std::vector<std::size_t>* origins) {
  std::string rewritten;
  rewritten.reserve(text.size());
  if (origins != nullptr) origins->reserve(text.size());
  rewrite_output out{rewritten, origins};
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
      out.put(c, at);
      ++at;
    }
  }
  return rewritten;
}

bool parse_rewritten_text(const std::string& json, Json::Value& root, std::string& errors) {
  Json::CharReaderBuilder builder;
  builder["allowSingleQuotes"] = true;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (reader->parse(json.data(), json.data() + json.size(), &root, &errors)) return true;
  root = Json::Value();
  return false;
}

bool parse_description_text(const std::string& text, Json::Value& root, std::string& errors) {
  return parse_rewritten_text(double_quote_strings(text), root, errors);
}
