#pragma once
// Compiled forms of script sources, kept in the heap stash keyed by the
// source text so that per-frame scripts are parsed once. The cache is bounded
// (entries and source bytes); when a new source does not fit, it is emptied.
// Failed compilations are never kept, so every failing run reports afresh.

#include <cstddef>
#include <duktape.h>

// Pushes the compiled global-code function of `source` (from the cache or
// freshly compiled) and returns true, or pushes the compile error and returns
// false. Exactly one value is pushed either way.
bool script_cache_push_function(duk_context* ctx, const char* source, std::size_t length);
// Number of sources currently kept.
std::size_t script_cache_entries(duk_context* ctx);

constexpr std::size_t script_cache_max_entries = 256;
constexpr std::size_t script_cache_max_bytes = 8u * 1024u * 1024u;
