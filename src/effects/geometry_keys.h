#pragma once
// Reading the "vertices" and "elements" of a geometry entry.

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

// Appends the entry's vertices (8 floats each) and elements when both are
// arrays and every vertex is an object with at least 3 numbers in "xyz",
// 3 in "rgb" and 2 in "uv", and every element is a number. Otherwise the
// lists are left as they were and the result is false.
bool read_geometry_lists(const Json::Value& entry, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& elements);

namespace geometry_key_texts {
inline constexpr const char* index_type = "vertex index";
// "needs at least 3 numbers"
std::string too_few_numbers(unsigned components);
}  // namespace geometry_key_texts
