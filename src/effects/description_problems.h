#pragma once
// Why a description reader refused or ignored a value, for the author tools.
// The readers of the player apply the description's rules; while a sink is
// installed they also say where each rule was broken, and go on past a
// broken one so that one pass finds every problem. Without a sink nothing
// changes: the player stops at the first broken rule, as it always has.

#include <functional>
#include <string>

#include <json/value.h>

enum class description_severity { error, warning };

// `at` is the object that holds `key`, or the value itself when `key` is
// null; `message` says what is wrong, without the value's JSON path.
using description_problem_sink = std::function<void(
    const Json::Value& at, const char* key, description_severity severity,
    const std::string& message)>;

// Installs the sink; an empty function removes it.
void set_description_problem_sink(description_problem_sink sink);
// True while a sink listens: the reader goes on past a broken rule.
bool description_problems_wanted();

// A required key that is missing or of another type than `expected` (a
// JSON type name: "number", "string", ...). Returns true when the reader
// should go on looking for further problems.
bool report_required_key(const Json::Value& object, const char* key, const char* expected);
// An element of a list that must be of the type `expected`.
bool report_required_value(const Json::Value& value, const char* expected);
// An optional key present with a value of another type: the player ignores it.
void report_ignored_key(const Json::Value& object, const char* key, const char* expected);
// A number the player converts to `converted`, which is not its value.
void report_changed_number(const Json::Value& value, double converted, const char* target);
// Any other problem, at `key` of `at` (or at `at` itself when `key` is null).
void report_description_problem(const Json::Value& at, const char* key,
                                description_severity severity, const std::string& message);

// The JSON type name of a value, as the messages use it.
const char* json_type_name(const Json::Value& value);
// The same with its article: "a string", "an array".
std::string json_type_with_article(const Json::Value& value);
