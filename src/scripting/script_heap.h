#pragma once
// Module-internal process state of the script engine, defined beside the
// exchange state in script_exchange.cpp.

#include <cstddef>
#include <cstdint>

#include <duktape.h>

#include "scripting/script_memory.h"
#include "scripting/script_watchdog.h"
#include "scripting/script_engine.h"

// The one Duktape heap of the process; null before init and after cleanup.
extern duk_context* script_heap;
// Whether compiled sources are kept between runs (switched off only to
// measure what the cache saves).
extern bool script_cache_enabled;

// The deadline of the call running now, read by Duktape's interrupt check.
struct script_watchdog_data {
  script_time_limits limits;
  bool (*stop_requested)() = nullptr;
  bool armed = false;
  std::int64_t deadline_ns = 0;  // steady clock
  script_watchdog_verdict verdict = script_watchdog_verdict::none;
};
extern script_watchdog_data script_watchdog_state;
// What the heap holds against its limit (see script_memory.h).
struct script_memory_data {
  std::size_t limit_bytes = static_cast<std::size_t>(script_memory_default_mib * 1024 * 1024);
  std::size_t used_bytes = 0;
  std::uint64_t refusals = 0;
  std::size_t refused_size = 0;  // the request refused last
  int refusals_in_a_row = 0;     // of that request, Duktape's tries of it
  std::uint32_t allocations_since_clock = 0;
};
extern script_memory_data script_memory_state;
// What the last failed run said (see script_engine_last_failure).
extern script_failure script_last_failure;
