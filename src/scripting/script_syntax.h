#pragma once
// Compiling a script as the engine would, without running it: the author
// tools' syntax check.

#include <cstdint>
#include <string>

#include <duktape.h>

struct script_syntax_error {
  std::int32_t line = 0;  // 1-based line of the source; 0 when unknown
  std::string message;    // the engine's text, e.g. "SyntaxError: unterminated string"
};

// The line and text of the error value on top of `ctx`'s stack (left as it
// is), the text without the " (line N)" that the line says already.
script_syntax_error describe_script_error(duk_context* ctx);

// Compiles `source` as global code in a heap of its own, so that nothing of
// the demo's engine is touched. False, with the error, when it does not
// compile.
bool script_compiles(const std::string& source, script_syntax_error& error);
