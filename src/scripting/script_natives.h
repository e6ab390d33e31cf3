#pragma once
// The natives print, clearScreen, getTime and getTrack, in Duktape's C function shape
// (registered with a variable argument count).

#include <duktape.h>

duk_ret_t native_print(duk_context* ctx);
duk_ret_t native_clear_screen(duk_context* ctx);
duk_ret_t native_get_time(duk_context* ctx);
// getTrack(name): the named sync track's value at the frame being drawn; a
// ReferenceError for a name the demo does not declare.
duk_ret_t native_get_track(duk_context* ctx);
