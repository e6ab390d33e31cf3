#pragma once
// The embedded JavaScript engine: one heap for the whole process, the five
// natives (print, clearScreen, getTime, getGeometry, setGeometry) and the
// runs of script sources on behalf of the demo and its effects.

#include <cstddef>

#include "scripting/script_watchdog.h"

// Starts the engine, registers the natives and runs the self-test; sets
// `ready` to the self-test's result on success.
bool script_engine_init(bool& ready);
// Runs one NUL-terminated source as global code. False when `ready` is false,
// when the source does not parse (one error line printed) or when it throws.
// The call runs with the start-up budget.
bool script_engine_run(const bool& ready, const char* source);

// The same run against the deadline of `budget`, saying how it ended. A
// call that ran past its deadline or was ended by a stop request prints
// nothing: the caller knows the script's name. With a stop request already
// made nothing runs.
enum class script_outcome { ran, failed, timed_out, stopped };
script_outcome script_engine_call(const bool& ready, const char* source, script_budget budget);
// Destroys the engine and clears `ready`.
void script_engine_cleanup(bool& ready);

// For tests and benchmarks: the engine's value stack depth (-1 without an
// engine), the number of compiled sources kept, and switching the compiled
// script cache off (it is on by default).
int script_engine_stack_top();
std::size_t script_engine_cached_sources();
void script_engine_set_cache(bool enabled);
