#pragma once
// The description may write strings in single quotes. jsoncpp accepts them
// but cuts such a string at its first double quote, which scripts inside a
// description use all the time; so single-quoted strings are rewritten as
// double-quoted ones before the text is parsed.

#include <string>

// `text` with every single-quoted string outside comments and double-quoted
// strings turned into the equal double-quoted string. Everything else,
// comments included, is kept byte for byte.
std::string double_quote_strings(const std::string& text);
