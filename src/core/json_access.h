#pragma once
// Typed access to keys of the parsed description. A key counts only when its
// value has the asked JSON type: a value of any other type, and a lookup in
// something that is not an object, give the same answer as an absent key.

#include <cstdint>

#include <json/value.h>

namespace description_json {

const Json::Value* json_bool(const Json::Value& object, const char* key);
// Integers and reals; never a boolean, although jsoncpp can convert one.
const Json::Value* json_number(const Json::Value& object, const char* key);
const Json::Value* json_string(const Json::Value& object, const char* key);
const Json::Value* json_array(const Json::Value& object, const char* key);
const Json::Value* json_object(const Json::Value& object, const char* key);

bool json_is_number(const Json::Value& value);
// A number truncated toward zero to 64 bits, of which the low 32 are kept.
std::uint32_t json_number_to_u32(const Json::Value& number);
// A number rounded to the nearest 32-bit float.
float json_number_to_float(const Json::Value& number);

}  // namespace description_json
