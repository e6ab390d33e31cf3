/*
 * Looks up keys in a jsoncpp object and hands back either a value of the asked type or null. The
 * typed getters rest on json_member, which is silent, and add a report when the type check fails.
 * The json_read functions build on those getters and copy the value out, while the two conversions
 * at the end turn a number already found into the width the caller needs. The pointers returned
 * point into the caller's object, so they last only as long as that object stays alive and
 * unchanged.
 */
#include "effects/json_fields.h"

#include <cstring>

#include "effects/description_problems.h"
#include "scripting/number_conversion.h"

namespace {

// A key of another type is treated as absent; an author tool hears that it
// was ignored.
const Json::Value* find_typed(const Json::Value& object, const char* key, Json::ValueType type,
                              const char* type_name) {
  const Json::Value* value = description_json::json_member(object, key);
  if (value != nullptr && value->type() == type) return value;
  report_ignored_key(object, key, type_name);
  return nullptr;
}

}  // namespace

namespace description_json {

const Json::Value* json_member(const Json::Value& object, const char* key) {
  // Must come before the lookup: jsoncpp's find accepts only objects and null, and fails on an
  // array or a string.
  if (object.type() != Json::objectValue) return nullptr;
  return object.find(key, key + std::strlen(key));
}

const Json::Value* json_bool(const Json::Value& object, const char* key) {
  return find_typed(object, key, Json::booleanValue, "boolean");
}

const Json::Value* json_number(const Json::Value& object, const char* key) {
  const Json::Value* value = json_member(object, key);
  // find_typed compares with a single type, but a number can be stored as any of three, so the
  // check is made here.
  if (value != nullptr && json_is_number(*value)) return value;
  report_ignored_key(object, key, "number");
  return nullptr;
}

const Json::Value* json_string(const Json::Value& object, const char* key) {
  return find_typed(object, key, Json::stringValue, "string");
}

const Json::Value* json_array(const Json::Value& object, const char* key) {
  return find_typed(object, key, Json::arrayValue, "array");
}

const Json::Value* json_object(const Json::Value& object, const char* key) {
  return find_typed(object, key, Json::objectValue, "object");
}

bool json_read_string(const Json::Value& object, const char* key, std::string& out) {
  const Json::Value* value = json_string(object, key);
  if (value == nullptr) return false;
  out = value->asString();
  return true;
}

bool json_read_bool(const Json::Value& object, const char* key, bool& out) {
  const Json::Value* value = json_bool(object, key);
  if (value == nullptr) return false;
  out = value->asBool();
  return true;
}

bool json_is_number(const Json::Value& value) {
  const Json::ValueType type = value.type();
  return type == Json::intValue || type == Json::uintValue || type == Json::realValue;
}

std::uint32_t json_number_to_u32(const Json::Value& number) {
  // Integers keep every bit: going through double would round values
  // beyond 2^53 before their low bits are taken.
  switch (number.type()) {
    case Json::intValue:
      // Negative values wrap modulo 2^32: -1 gives 4294967295, and 4294967301 (2^32 + 5) gives 5.
      return static_cast<std::uint32_t>(number.asInt64());
    case Json::uintValue:
      return static_cast<std::uint32_t>(number.asUInt64());
    case Json::realValue:
      return truncate_to_u32(number.asDouble());
    default:
      return 0;
  }
}

float json_number_to_float(const Json::Value& number) {
  // The check keeps asDouble away from strings and arrays, which it cannot convert, and from
  // booleans, which it would turn into 0 or 1.
  return json_is_number(number) ? narrow_to_float(number.asDouble()) : 0.0f;
}

}  // namespace description_json
