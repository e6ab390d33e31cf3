#pragma once
// The description may write strings in single quotes. jsoncpp accepts them
// but cuts such a string at its first double quote, which scripts inside a
// description use all the time; so single-quoted strings are rewritten as
// double-quoted ones before the text is parsed.

#include <cstddef>
#include <string>
#include <vector>

#include <json/value.h>

// `text` with every single-quoted string outside comments and double-quoted
// strings turned into the equal double-quoted string. Everything else,
// comments included, is kept byte for byte.
std::string double_quote_strings(const std::string& text);
// The same, filling `origins` (when not null) with the offset in `text` of
// each byte of the result, so that a parser's offsets in the result can be
// shown at the place the author wrote.
std::string double_quote_strings(const std::string& text, std::vector<std::size_t>* origins);

// Parses a description text: standard JSON plus single-quoted strings and
// comments. False, with `root` null and the parser's reasons in `errors`,
// when the text is not JSON.
bool parse_description_text(const std::string& text, Json::Value& root, std::string& errors);
// Parses a text that double_quote_strings has already rewritten.
bool parse_rewritten_text(const std::string& json, Json::Value& root, std::string& errors);
