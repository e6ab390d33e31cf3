#include "effects/json_fields.h"

#include "effects/description_problems.h"

const Json::Value* json_member(const Json::Value& entry, const char* key) {
  if (!entry.isObject()) return nullptr;
  return entry.find(key, key + std::char_traits<char>::length(key));
}

bool json_is_number(const Json::Value& value) {
  const Json::ValueType type = value.type();
  return type == Json::intValue || type == Json::uintValue || type == Json::realValue;
}

bool json_read_string(const Json::Value& entry, const char* key, std::string& out) {
  const Json::Value* value = json_member(entry, key);
  if (value == nullptr || !value->isString()) {
    report_ignored_key(entry, key, "string");
    return false;
  }
  out = value->asString();
  return true;
}

bool json_read_bool(const Json::Value& entry, const char* key, bool& out) {
  const Json::Value* value = json_member(entry, key);
  if (value == nullptr || !value->isBool()) {
    report_ignored_key(entry, key, "boolean");
    return false;
  }
  out = value->asBool();
  return true;
}
