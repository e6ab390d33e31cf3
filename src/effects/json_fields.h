#pragma once
// Typed access to the keys of a description object: a key counts only when
// its value has the JSON type asked for, and a value that is not an object
// has no keys at all.

#include <string>
#include <json/value.h>

// The value of `key`, or null when `entry` is not an object or lacks it.
const Json::Value* json_member(const Json::Value& entry, const char* key);
// True for JSON numbers only (never booleans or numeric strings).
bool json_is_number(const Json::Value& value);
// Stores the string under `key` in `out`; false (and `out` untouched) when
// the key is missing or not a string.
bool json_read_string(const Json::Value& entry, const char* key, std::string& out);
// Stores the boolean under `key` in `out`; false when missing or not a boolean.
bool json_read_bool(const Json::Value& entry, const char* key, bool& out);
