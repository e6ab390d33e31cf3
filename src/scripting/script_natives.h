#pragma once
// The natives print, clearScreen and getTime, in Duktape's C function shape
// (registered with a variable argument count).

#include <duktape.h>

duk_ret_t native_print(duk_context* ctx);
duk_ret_t native_clear_screen(duk_context* ctx);
duk_ret_t native_get_time(duk_context* ctx);
