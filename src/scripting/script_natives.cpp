#include "scripting/script_natives.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>

#include "scripting/script_exchange.h"
#include "scripting/script_messages.h"

namespace {

// Duktape stores symbols as strings whose first byte can never start valid
// (extended) UTF-8: 0x80..0xBF or 0xFF. They are no text to print.
bool is_symbol(const char* text, duk_size_t length) {
  if (length == 0) return false;
  const auto first = static_cast<unsigned char>(text[0]);
  return first == 0xFF || (first >= 0x80 && first <= 0xBF);
}

}  // namespace

duk_ret_t native_print(duk_context* ctx) {
  if (duk_get_top(ctx) == 0) return 0;
  // No conversion: anything but a string prints an empty text. The bytes are
  // the engine's own (extended UTF-8); Duktape keeps them NUL-terminated.
  const char* text = "";
  if (duk_is_string(ctx, 0)) {
    duk_size_t length = 0;
    const char* bytes = duk_get_lstring(ctx, 0, &length);
    if (!is_symbol(bytes, length)) text = bytes;
  }
  std::printf(script_messages::print_line, text);
  std::fflush(stdout);
  return 0;
}

duk_ret_t native_clear_screen(duk_context*) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return 0;
}

duk_ret_t native_get_time(duk_context* ctx) {
  duk_push_number(ctx, script_time);
  return 1;
}

duk_ret_t native_get_track(duk_context* ctx) {
  duk_size_t length = 0;
  const char* name = duk_is_string(ctx, 0) ? duk_get_lstring(ctx, 0, &length) : nullptr;
  if (name != nullptr) {
    for (std::size_t i = 0; i < sync_track_names.size() && i < sync_track_values.size(); ++i) {
      const std::string& declared = sync_track_names[i];
      if (declared.size() == length && declared.compare(0, length, name, length) == 0) {
        duk_push_number(ctx, sync_track_values[i]);
        return 1;
      }
    }
  }
  // Thrown by longjmp: nothing with a destructor may be alive here.
  return duk_error(ctx, DUK_ERR_REFERENCE_ERROR, script_messages::unknown_track,
                   name != nullptr ? name : duk_get_top(ctx) > 0 ? duk_safe_to_string(ctx, 0) : "undefined");
}
