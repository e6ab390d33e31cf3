#pragma once
// The embedded JavaScript engine: one heap for the whole process, the five
// natives (print, clearScreen, getTime, getGeometry, setGeometry) and the
// runs of script sources on behalf of the demo and its effects.

// Starts the engine, registers the natives and runs the self-test; sets
// `ready` to the self-test's result on success.
bool script_engine_init(bool& ready);
// Runs one NUL-terminated source as global code. False when `ready` is false,
// when the source does not parse (one error line printed) or when it throws.
bool script_engine_run(const bool& ready, const char* source);
// Destroys the engine and clears `ready`.
void script_engine_cleanup(bool& ready);
