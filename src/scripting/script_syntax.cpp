#include "scripting/script_syntax.h"

#include <cstring>

namespace {

struct compile_request {
  const std::string* source;
};

// The engine runs a script as a NUL-terminated text, so it is compiled the
// same way here.
duk_ret_t compile_only(duk_context* ctx, void* udata) {
  const auto* request = static_cast<const compile_request*>(udata);
  const char* text = request->source->c_str();
  duk_compile_lstring(ctx, 0, text, std::strlen(text));
  return 1;
}

// Duktape ends its messages with " (line N)", which the error's place says
// already.
std::string without_line_suffix(std::string message) {
  const std::size_t suffix = message.rfind(" (line ");
  if (suffix != std::string::npos && !message.empty() && message.back() == ')')
    message.erase(suffix);
  return message;
}

}  // namespace

script_syntax_error describe_script_error(duk_context* ctx) {
  script_syntax_error error;
  if (duk_is_error(ctx, -1)) {
    duk_get_prop_string(ctx, -1, "lineNumber");
    error.line = static_cast<std::int32_t>(duk_get_int_default(ctx, -1, 0));
    duk_pop(ctx);
  }
  // Turning the value into text replaces it: a copy is turned, the error
  // stays for the caller.
  duk_dup(ctx, -1);
  error.message = without_line_suffix(duk_safe_to_string(ctx, -1));
  duk_pop(ctx);
  return error;
}

bool script_compiles(const std::string& source, script_syntax_error& error) {
  duk_context* ctx = duk_create_heap_default();
  if (ctx == nullptr) {
    error = script_syntax_error{0, "the script engine could not start"};
    return false;
  }
  compile_request request{&source};
  const bool compiled = duk_safe_call(ctx, compile_only, &request, 0, 1) == DUK_EXEC_SUCCESS;
  if (!compiled) error = describe_script_error(ctx);
  duk_destroy_heap(ctx);
  return compiled;
}
