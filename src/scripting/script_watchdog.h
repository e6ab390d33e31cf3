#pragma once
// Every script call runs against a deadline: trigger scripts called in
// every frame get a short budget, the load and start scripts (which may
// build large geometry) a longer one. The same check also ends a script at
// once when the program has been asked to stop (Ctrl-C, `kill`).
//
// Duktape's executor asks the check every few hundred thousand bytecode
// instructions, and the script heap's allocator every thousand or so
// allocations (script_memory.h), which ends a built-in that allocates as it
// goes (join, a backtracking regular expression). A built-in that allocates
// nothing (a string search) runs to its end without asking it, so the check
// is asked once more when the call returns: a call that returned past its
// deadline ran past it all the same.

enum class script_budget {
  start_up,   // onLoad and onStart, of the demo and of its items
  per_frame,  // beforeRender and afterRender
};

struct script_time_limits {
  double start_up_seconds = 10.0;
  double per_frame_seconds = 1.0;
};

// The limits of every later call (the command line's --script-timeout sets
// both to one value). Values that are not positive and finite are ignored.
void script_watchdog_set_limits(const script_time_limits& limits);
script_time_limits script_watchdog_limits();
double script_watchdog_seconds(script_budget budget);

// The question the check asks for a stop request; null: none is asked.
void script_watchdog_set_stop_query(bool (*stop_requested)());
bool script_watchdog_stop_requested();

// Around one call: arms the deadline of `budget` from now, and afterwards
// says what ended the call, if the check did, or what the check says of a
// call that returned late or during a stop request. A script whose
// allocation went past the script memory limit (script_memory.h) is ended
// the same way.
enum class script_watchdog_verdict { none, timed_out, stopped, out_of_memory };
void script_watchdog_arm(script_budget budget);
script_watchdog_verdict script_watchdog_disarm();
bool script_watchdog_armed();
// The check asked from the script heap's allocator, so that a built-in that
// allocates as it goes (join, indexOf over an object, string building) is
// cut short too: true when the armed call is ending. `ask_clock` false
// answers only from what the check has said already.
bool script_watchdog_ending(bool ask_clock);
// Ends the armed call at the check's next question; nothing when none is
// armed or the call is ending already.
void script_watchdog_end_call(script_watchdog_verdict verdict);
