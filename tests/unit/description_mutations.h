#pragma once
// Descriptions no one meant to write: a complete description and the
// mutations the robustness tests apply to it, shared by every reader of
// descriptions that must answer each one cleanly.

#include <random>
#include <string>

#include <json/value.h>

namespace description_mutations {

// A description that uses every kind of key.
extern const char* const seed;
// Replaces, removes or wraps one value somewhere in `value`.
void mutate(Json::Value& value, std::mt19937& random, int depth = 0);
// `original` with one to four bytes replaced, removed or inserted.
std::string mutate_bytes(const std::string& original, std::mt19937& random);

}  // namespace description_mutations
