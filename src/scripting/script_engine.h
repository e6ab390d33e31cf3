#pragma once
// The embedded JavaScript engine: one heap for the whole process, the five
// natives (print, clearScreen, getTime, getGeometry, setGeometry) and the
// runs of script sources on behalf of the demo and its effects.

#include <cstddef>

// Starts the engine, registers the natives and runs the self-test; sets
// `ready` to the self-test's result on success.
bool script_engine_init(bool& ready);
// Runs one NUL-terminated source as global code. False when `ready` is false,
// when the source does not parse (one error line printed) or when it throws.
bool script_engine_run(const bool& ready, const char* source);
// Destroys the engine and clears `ready`.
void script_engine_cleanup(bool& ready);

// For tests and benchmarks: the engine's value stack depth (-1 without an
// engine), the number of compiled sources kept, and switching the compiled
// script cache off (it is on by default).
int script_engine_stack_top();
std::size_t script_engine_cached_sources();
void script_engine_set_cache(bool enabled);
