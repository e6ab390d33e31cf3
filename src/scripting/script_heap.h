#pragma once
// Module-internal process state of the script engine, defined beside the
// exchange state in script_exchange.cpp.

#include <duktape.h>

// The one Duktape heap of the process; null before init and after cleanup.
extern duk_context* script_heap;
// Whether compiled sources are kept between runs (switched off only to
// measure what the cache saves).
extern bool script_cache_enabled;
