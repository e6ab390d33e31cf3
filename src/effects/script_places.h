#pragma once
// Naming a script in the line that says it ran past its time limit: its
// file, or for an inline text the place in the description where the author
// wrote it. The description reader knows the places; while it reads, it
// installs a finder that the trigger readers ask.

#include <functional>
#include <string>

#include <json/value.h>

#include "scripting/script_engine.h"

// "file:line" of a value of the description being read; empty when unknown.
using script_place_finder = std::function<std::string(const Json::Value& value)>;
// Installs the finder; an empty function removes it.
void set_script_place_finder(script_place_finder finder);
// The place of `value`, or empty without a finder.
std::string script_place_of(const Json::Value& value);

// "data/spin.js (beforeRender)", "data/demo.json:12 (onLoad)": the file when
// the script has one, else the inline text's place.
std::string script_name(const std::string& file, const std::string& place, const char* trigger);
// The one line, on standard output, for a script `name` that ran past the
// time limit of `budget` or past the script memory limit; a per-frame
// script is not run again, and the line says so. True when `outcome` is one
// of those two, false (and nothing printed) for any other.
bool report_script_limit(const std::string& name, script_outcome outcome, script_budget budget);
