#pragma once
// "#include " expansion of a text resource, one level deep, kept apart from
// the file system so that it can be exercised on its own.

#include <cstddef>
#include <functional>
#include <string>

class source_map;

// No real shader or script comes near this; a text that would grow past it
// (an include repeated many times, an entry that inflates a thousandfold)
// is refused before it can exhaust memory.
constexpr std::size_t max_expanded_text_size = std::size_t(64) << 20;

using text_reader = std::function<std::string(const std::string& name)>;

// Replaces every line of `source` that starts with "#include " by the text
// `read` returns for the named resource, resolved against the directory of
// `top_name`; every other line is kept. Each output line ends in "\n".
// A result that would reach max_expanded_text_size bytes prints one line
// naming `top_name` and gives an empty text (and an empty map).
std::string expand_includes(const std::string& top_name, const std::string& source,
                            const text_reader& read);
// The same expansion, recording in `origins` the file and line each output
// line came from: a line of an included text maps to that resource, the
// line end after it (and an include that gave nothing) to the include line.
std::string expand_includes(const std::string& top_name, const std::string& source,
                            const text_reader& read, source_map& origins);

// The name an include line refers to: `include_name` appended to the
// directory part of `top_name`, with every backslash turned into '/'.
std::string include_path(const std::string& top_name, const std::string& include_name);
