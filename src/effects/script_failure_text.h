#pragma once
// Why a trigger script failed, in one line that names the error, its
// message and where the author wrote the failing line: "FILE:LINE: error:
// MESSAGE". The engine runs a script as its inline text, a newline and its
// script file with the file's "#include " lines expanded; the line the
// error names is traced back through that to the file (or included file)
// and its line. watch reports reload failures with these texts; play and
// capture write the line on standard error before the script's box.

#include <cstdint>
#include <functional>
#include <string>

#include "resources/source_map.h"
#include "scripting/script_engine.h"

// One trigger script as the description gives it.
struct script_text {
  const char* key;                 // "onStart"
  const std::string& inline_text;  // before the file was appended
  const std::string& file;         // empty: none
  const source_map& file_lines;    // the origins of the file's expanded lines
};

// "WHERE:LINE: error: MESSAGE", without ":LINE" when `line` is 0.
std::string script_error_line(const std::string& where, std::int32_t line, const std::string& message);
// The failure at its place in the script file, or at the file itself when
// the engine names no line; empty when the failure lies in the inline text.
std::string script_file_error(const script_text& script, const script_failure& failure);
// The same, or for the inline text its place in the description
// (`place`, "data/demo.json:12"): "data/demo.json:12: error: onStart: MESSAGE".
std::string script_error(const script_text& script, const std::string& place, const script_failure& failure);

// The line of a failed script, on standard error unless a handler is
// installed (a driver that reports failures its own way); an empty
// function puts standard error back.
using script_failure_handler = std::function<void(const std::string& line)>;
void set_script_failure_handler(script_failure_handler handler);
void report_script_failure(const std::string& line);
// Reports why `source` failed, when the engine's last failure is a failure
// of it since the count was `failures_before` (a run with the engine not
// ready fails without one, and without a line).
void report_failure_of(const script_text& script, const std::string& place, const std::string& source,
                       std::uint64_t failures_before);
