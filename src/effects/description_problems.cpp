/*
 * Words the messages about broken description rules and passes them to one sink shared by the
 * whole process. The functions that build a message return early when no sink is installed, so the
 * player pays for no text. With a sink, they all end in report_description_problem, the one place
 * that calls it. A true result from the two "required" reports tells the reader to go on.
 */
#include "effects/description_problems.h"

#include <sstream>

namespace {

namespace texts {
const char* const missing = "missing; ";
const char* const required = " is required";
const char* const must_be = "must be ";
const char* const not_ = ", not ";
const char* const ignored = "ignored: not ";
const char* const but = " but ";
const char* const changed = " becomes ";
const char* const changed_as = " as ";
}  // namespace texts

// A function-local static is built at its first use, so the sink can be set or asked for at any
// point of start-up. It starts empty, which counts as no sink.
description_problem_sink& installed_sink() {
  static description_problem_sink sink;
  return sink;
}

// jsoncpp's find accepts only objects and null values, so other types are turned away first. A
// null result means the key is absent.
const Json::Value* member(const Json::Value& object, const char* key) {
  if (!object.isObject()) return nullptr;
  return object.find(key, key + std::char_traits<char>::length(key));
}

// "an array", "an object", "a number", ...
std::string with_article(const char* type) {
  // Of the names json_type_name returns, only "array" and "object" begin with a vowel.
  const bool vowel = type[0] == 'a' || type[0] == 'o';
  return std::string(vowel ? "an " : "a ") + type;
}

}  // namespace

void set_description_problem_sink(description_problem_sink sink) {
  installed_sink() = std::move(sink);
}

bool description_problems_wanted() { return static_cast<bool>(installed_sink()); }

void report_description_problem(const Json::Value& at, const char* key,
                                description_severity severity, const std::string& message) {
  const description_problem_sink& sink = installed_sink();
  if (sink) sink(at, key, severity, message);
}

bool report_required_key(const Json::Value& object, const char* key, const char* expected) {
  if (!description_problems_wanted()) return false;
  // A holder that is no object has no keys, so the problem is reported on the value itself, with a
  // null key.
  if (!object.isObject()) return report_required_value(object, "object");
  const Json::Value* value = member(object, key);
  std::string message;
  if (value == nullptr) {
    message = texts::missing + with_article(expected) + texts::required;
  } else {
    // A string where a number is required gives "must be a number, not a string".
    message = texts::must_be + with_article(expected) + texts::not_ +
              with_article(json_type_name(*value));
  }
  report_description_problem(object, key, description_severity::error, message);
  return true;
}

bool report_required_value(const Json::Value& value, const char* expected) {
  if (!description_problems_wanted()) return false;
  report_description_problem(value, nullptr, description_severity::error,
                             texts::must_be + with_article(expected) + texts::not_ +
                                 with_article(json_type_name(value)));
  return true;
}

void report_ignored_key(const Json::Value& object, const char* key, const char* expected) {
  if (!description_problems_wanted()) return;
  const Json::Value* value = member(object, key);
  // An optional key may be left out, so its absence is no problem.
  if (value == nullptr) return;
  report_description_problem(object, key, description_severity::warning,
                             texts::ignored + with_article(expected) + texts::but +
                                 with_article(json_type_name(*value)));
}

void report_changed_number(const Json::Value& value, double converted, const char* target) {
  if (!description_problems_wanted()) return;
  std::ostringstream message;
  // 17 significant digits tell any two doubles apart: 0.1 narrowed to float reads
  // "0.10000000000000001 becomes 0.10000000149011612".
  message.precision(17);
  message << value.asDouble() << texts::changed << converted << texts::changed_as
          << with_article(target);
  report_description_problem(value, nullptr, description_severity::warning, message.str());
}

const char* json_type_name(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue: return "null";
    case Json::booleanValue: return "boolean";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: return "number";
    case Json::stringValue: return "string";
    case Json::arrayValue: return "array";
    default: return "object";
  }
}

std::string json_type_with_article(const Json::Value& value) { return with_article(json_type_name(value)); }
