#pragma once
// The embedded JavaScript engine: one heap for the whole process, the five
// natives (print, clearScreen, getTime, getGeometry, setGeometry) and the
// runs of script sources on behalf of the demo and its effects.

#include <cstddef>
#include <cstdint>
#include <string>

#include "scripting/script_watchdog.h"

// Starts the engine, registers the natives and runs the self-test; sets
// `ready` to the self-test's result on success.
bool script_engine_init(bool& ready);
// Runs one NUL-terminated source as global code. False when `ready` is false,
// when the source does not parse (one error line printed) or when it throws.
// The call runs with the start-up budget.
bool script_engine_run(const bool& ready, const char* source);

// The same run against the deadline of `budget`, saying how it ended. A
// call that ran past its deadline (or returned past it), that went past the
// script memory limit or was ended by a stop request prints nothing: the
// caller knows the script's name. With a stop request already made nothing
// runs.
enum class script_outcome { ran, failed, timed_out, stopped, out_of_memory };
script_outcome script_engine_call(const bool& ready, const char* source, script_budget budget);

// What the last run that failed (did not parse, or threw) said, for the
// author tools: which source, the line of that source the error names (0
// when it names none) and the engine's message. `count` grows with every
// failure, so that a caller can tell whether a call of its own failed.
struct script_failure {
  std::uint64_t count = 0;
  std::string source;
  std::int32_t line = 0;
  std::string message;
};
const script_failure& script_engine_last_failure();

// Destroys the engine and clears `ready`.
void script_engine_cleanup(bool& ready);

// For tests and benchmarks: the engine's value stack depth (-1 without an
// engine), the number of compiled sources kept, and switching the compiled
// script cache off (it is on by default).
int script_engine_stack_top();
std::size_t script_engine_cached_sources();
void script_engine_set_cache(bool enabled);
