#pragma once
// The natives getGeometry and setGeometry: the script-side form of the script
// geometry ({ vertices: [{x, y, z, r, g, b, u, v}, ...], elements: [...] }).

#include <duktape.h>

duk_ret_t native_get_geometry(duk_context* ctx);
duk_ret_t native_set_geometry(duk_context* ctx);
