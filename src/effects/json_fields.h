#pragma once
// Typed access to the keys of the parsed description, for the description's
// own reader and the effects alike. A key counts only when its value has the
// asked JSON type: a value of any other type, and a lookup in something that
// is not an object, give the same answer as an absent key. A key of another
// type is also reported as ignored to an author tool that listens.

#include <cstdint>
#include <string>

#include <json/value.h>

namespace description_json {

// The value of `key` whatever its type, or null when `object` is not an
// object or lacks it. Reports nothing.
const Json::Value* json_member(const Json::Value& object, const char* key);

const Json::Value* json_bool(const Json::Value& object, const char* key);
// Integers and reals; never a boolean, although jsoncpp can convert one.
const Json::Value* json_number(const Json::Value& object, const char* key);
const Json::Value* json_string(const Json::Value& object, const char* key);
const Json::Value* json_array(const Json::Value& object, const char* key);
const Json::Value* json_object(const Json::Value& object, const char* key);

// Stores the string under `key` in `out`; false (and `out` untouched) when
// the key is missing or not a string.
bool json_read_string(const Json::Value& object, const char* key, std::string& out);
// Stores the boolean under `key` in `out`; false when missing or not a boolean.
bool json_read_bool(const Json::Value& object, const char* key, bool& out);

// True for JSON numbers only (never booleans or numeric strings).
bool json_is_number(const Json::Value& value);
// A number truncated toward zero to 64 bits, of which the low 32 are kept.
std::uint32_t json_number_to_u32(const Json::Value& number);
// A number rounded to the nearest 32-bit float.
float json_number_to_float(const Json::Value& number);

}  // namespace description_json
