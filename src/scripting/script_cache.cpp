#include "scripting/script_cache.h"

#include "scripting/script_heap.h"

namespace {

// Stash record: { map: <bare object source -> function>, entries, bytes }.
// The map has no prototype, so a source such as "__proto__" is a plain key.
constexpr const char* stash_key = "kestrune.scriptCache";

struct compile_request {
  const char* source;
  std::size_t length;
};

// [ ] -> [ record ]
void push_cache_record(duk_context* ctx) {
  duk_push_heap_stash(ctx);
  if (!duk_get_prop_string(ctx, -1, stash_key)) {
    duk_pop(ctx);
    duk_push_object(ctx);
    duk_push_bare_object(ctx);
    duk_put_prop_string(ctx, -2, "map");
    duk_push_uint(ctx, 0);
    duk_put_prop_string(ctx, -2, "entries");
    duk_push_uint(ctx, 0);
    duk_put_prop_string(ctx, -2, "bytes");
    duk_dup_top(ctx);
    duk_put_prop_string(ctx, -3, stash_key);
  }
  duk_remove(ctx, -2);
}

double read_counter(duk_context* ctx, duk_idx_t record, const char* name) {
  duk_get_prop_string(ctx, record, name);
  const double value = duk_get_number_default(ctx, -1, 0.0);
  duk_pop(ctx);
  return value;
}

void write_counter(duk_context* ctx, duk_idx_t record, const char* name, double value) {
  duk_push_number(ctx, value);
  duk_put_prop_string(ctx, record, name);
}

// [ record ... function ] -> [ record ... function ], the function kept
// under `key` unless the source is too large to keep at all.
void remember(duk_context* ctx, duk_idx_t record, duk_idx_t key, std::size_t length) {
  if (length > script_cache_max_bytes) return;
  double entries = read_counter(ctx, record, "entries");
  double bytes = read_counter(ctx, record, "bytes");
  if (entries + 1 > script_cache_max_entries || bytes + static_cast<double>(length) > script_cache_max_bytes) {
    duk_push_bare_object(ctx);
    duk_put_prop_string(ctx, record, "map");
    entries = 0;
    bytes = 0;
  }
  duk_get_prop_string(ctx, record, "map");
  duk_dup(ctx, key);
  duk_dup(ctx, -3);
  duk_put_prop(ctx, -3);
  duk_pop(ctx);
  write_counter(ctx, record, "entries", entries + 1);
  write_counter(ctx, record, "bytes", bytes + static_cast<double>(length));
}

// Runs inside duk_safe_call, so a compile error (or running out of memory)
// anywhere here becomes the single error value of the call.
duk_ret_t compile_cached(duk_context* ctx, void* udata) {
  const auto* request = static_cast<const compile_request*>(udata);
  push_cache_record(ctx);
  const duk_idx_t record = duk_get_top_index(ctx);
  duk_get_prop_string(ctx, record, "map");
  duk_push_lstring(ctx, request->source, request->length);
  const duk_idx_t key = duk_get_top_index(ctx);
  duk_dup(ctx, key);
  if (duk_get_prop(ctx, -3)) return 1;
  duk_pop(ctx);
  duk_compile_lstring(ctx, 0, request->source, request->length);
  remember(ctx, record, key, request->length);
  return 1;
}

duk_ret_t compile_fresh(duk_context* ctx, void* udata) {
  const auto* request = static_cast<const compile_request*>(udata);
  duk_compile_lstring(ctx, 0, request->source, request->length);
  return 1;
}

}  // namespace

bool script_cache_push_function(duk_context* ctx, const char* source, std::size_t length) {
  compile_request request{source, length};
  const duk_int_t rc = duk_safe_call(ctx, script_cache_enabled ? compile_cached : compile_fresh, &request, 0, 1);
  return rc == DUK_EXEC_SUCCESS;
}

std::size_t script_cache_entries(duk_context* ctx) {
  duk_push_heap_stash(ctx);
  std::size_t entries = 0;
  if (duk_get_prop_string(ctx, -1, stash_key)) {
    entries = static_cast<std::size_t>(read_counter(ctx, duk_get_top_index(ctx), "entries"));
  }
  duk_pop_2(ctx);
  return entries;
}
