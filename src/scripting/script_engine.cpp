#include "scripting/script_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scripting/script_cache.h"
#include "scripting/script_geometry.h"
#include "scripting/script_heap.h"
#include "scripting/script_memory.h"
#include "scripting/script_messages.h"
#include "scripting/script_natives.h"
#include "scripting/script_syntax.h"

namespace {

struct native_function {
  const char* name;
  duk_c_function handler;
};

// Registered in this order.
constexpr native_function native_function_table[] = {
    {"print", native_print},
    {"clearScreen", native_clear_screen},
    {"getTime", native_get_time},
    {"getGeometry", native_get_geometry},
    {"setGeometry", native_set_geometry},
};

// Every line is flushed so that it keeps its place among other streams.
void print_line(const char* format, const char* text) {
  std::printf(format, text);
  std::fflush(stdout);
}

// Natives added beside the five above: registered without a line, so that
// a demo that does not use them prints exactly what it always did.
constexpr native_function quiet_native_table[] = {
    {"getTrack", native_get_track},
};

// Only reached if the engine fails outside every protected call.
void fatal_handler(void*, const char* message) {
  print_line(script_messages::fatal_error, message ? message : "");
  std::abort();
}

duk_ret_t register_native(duk_context* ctx, void* udata) {
  const auto* native = static_cast<const native_function*>(udata);
  duk_push_c_function(ctx, native->handler, DUK_VARARGS);
  duk_put_global_string(ctx, native->name);
  return 0;
}

bool add_native(duk_context* ctx, const native_function& native) {
  const duk_int_t rc = duk_safe_call(ctx, register_native, const_cast<native_function*>(&native), 0, 1);
  duk_pop(ctx);
  if (rc == DUK_EXEC_SUCCESS) return true;
  print_line(script_messages::native_failed, native.name);
  return false;
}

bool register_natives(duk_context* ctx) {
  for (const native_function& native : native_function_table) {
    if (!add_native(ctx, native)) return false;
    print_line(script_messages::native_added, native.name);
  }
  for (const native_function& native : quiet_native_table) {
    if (!add_native(ctx, native)) return false;
  }
  return true;
}

const char* error_category(duk_context* ctx, duk_idx_t error) {
  const duk_errcode_t code = duk_get_error_code(ctx, error);
  constexpr duk_errcode_t known = sizeof(script_messages::error_categories) / sizeof(script_messages::error_categories[0]);
  return script_messages::error_categories[code > 0 && code < known ? code : 0];
}

// [ error ] -> [ error ]
void remember_failure(duk_context* ctx, const char* source) {
  const script_syntax_error error = describe_script_error(ctx);
  ++script_last_failure.count;
  script_last_failure.source = source;
  script_last_failure.line = error.line;
  script_last_failure.message = error.message;
}

// [ error ] -> [ ], after printing its line.
void report_parse_error(duk_context* ctx) {
  const char* category = error_category(ctx, -1);
  std::printf(script_messages::parse_error, category, duk_safe_to_string(ctx, -1));
  std::fflush(stdout);
  duk_pop(ctx);
}

}  // namespace

bool script_engine_init(bool& ready) {
  if (script_heap == nullptr) {
    script_heap = duk_create_heap(script_memory_alloc, script_memory_realloc, script_memory_free, nullptr,
                                  fatal_handler);
    if (script_heap == nullptr) return false;
  }
  if (!register_natives(script_heap)) return false;
  ready = true;
  ready = script_engine_run(ready, script_messages::self_test_source);
  return ready;
}

// The whole source is compiled as global code (top-level var and function
// declarations become globals) and run with the global object as `this`,
// exactly as a fresh evaluation; only the compiling is saved by the cache.
bool script_engine_run(const bool& ready, const char* source) {
  return script_engine_call(ready, source, script_budget::start_up) == script_outcome::ran;
}

script_outcome script_engine_call(const bool& ready, const char* source, script_budget budget) {
  if (!ready || script_heap == nullptr || source == nullptr) return script_outcome::failed;
  if (script_watchdog_stop_requested()) return script_outcome::stopped;
  duk_context* ctx = script_heap;
  if (!script_cache_push_function(ctx, source, std::strlen(source))) {
    remember_failure(ctx, source);
    report_parse_error(ctx);
    return script_outcome::failed;
  }
  duk_push_global_object(ctx);
  const std::uint64_t refusals_before = script_memory_refusals();
  script_watchdog_arm(budget);
  const bool ran = duk_pcall_method(ctx, 0) == DUK_EXEC_SUCCESS;
  const script_watchdog_verdict verdict = script_watchdog_disarm();
  if (!ran) remember_failure(ctx, source);
  duk_pop(ctx);
  // The check's answer wins over the call's own: the script may have been
  // ended within its last instructions.
  if (verdict == script_watchdog_verdict::timed_out) return script_outcome::timed_out;
  if (verdict == script_watchdog_verdict::stopped) return script_outcome::stopped;
  if (verdict == script_watchdog_verdict::out_of_memory) return script_outcome::out_of_memory;
  if (ran) return script_outcome::ran;
  // Duktape's "alloc failed" error after a refusal the count did not see
  // as the last (a collection in between asked for other sizes).
  return script_memory_refusals() != refusals_before ? script_outcome::out_of_memory : script_outcome::failed;
}

const script_failure& script_engine_last_failure() { return script_last_failure; }

void script_engine_cleanup(bool& ready) {
  if (script_heap != nullptr) duk_destroy_heap(script_heap);
  script_heap = nullptr;
  ready = false;
}

int script_engine_stack_top() {
  return script_heap == nullptr ? -1 : static_cast<int>(duk_get_top(script_heap));
}

std::size_t script_engine_cached_sources() {
  return script_heap == nullptr ? 0 : script_cache_entries(script_heap);
}

void script_engine_set_cache(bool enabled) {
  script_cache_enabled = enabled;
}
