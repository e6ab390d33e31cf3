#pragma once
// The script heap's memory limit. Duktape allocates through the three
// functions below, which count what the heap holds and refuse, while a
// script runs, an allocation that would take it past the limit. Duktape
// answers a refusal by collecting garbage and trying again; a request that
// is still refused after its last try is the script running out of memory,
// and the call ends at once, as one past its time limit does (its verdict
// is script_watchdog_verdict::out_of_memory). While a call is ending (past
// its deadline, stopped), every allocation is refused, so that a built-in
// that allocates as it goes ends with it.
//
// The engine's own set-up (the heap, the natives, compiling a source) is
// counted but never refused, and an allocation the system itself refuses
// (`ulimit -v`) is an engine error as it always was, not this limit.

#include <cstddef>
#include <cstdint>

#include <duktape.h>

// No demo needs anywhere near this; a runaway `push` loop reaches it in a
// fraction of a second.
inline constexpr double script_memory_default_mib = 512.0;

// The limit of every later allocation, in bytes; 0 is ignored.
void script_memory_set_limit(std::size_t bytes);
std::size_t script_memory_limit();
double script_memory_limit_mib();
// What the heap holds now, in bytes asked for.
std::size_t script_memory_in_use();
// How many allocations the limit has refused so far (it only grows), so
// that a caller can tell whether its own call met the limit.
std::uint64_t script_memory_refusals();

void* script_memory_alloc(void* udata, duk_size_t size);
void* script_memory_realloc(void* udata, void* ptr, duk_size_t size);
void script_memory_free(void* udata, void* ptr);
