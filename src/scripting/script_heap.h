#pragma once
// Module-internal process state of the script engine, defined beside the
// exchange state in script_exchange.cpp.

#include <duktape.h>

#include "scripting/script_engine.h"

// The one Duktape heap of the process; null before init and after cleanup.
extern duk_context* script_heap;
// Whether compiled sources are kept between runs (switched off only to
// measure what the cache saves).
extern bool script_cache_enabled;
// What the last failed run said (see script_engine_last_failure).
extern script_failure script_last_failure;
