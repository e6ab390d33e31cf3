#include "scripting/script_memory.h"

#include <cstdlib>
#include <cstring>

#include "scripting/script_heap.h"
#include "scripting/script_watchdog.h"

namespace {

// Each block carries its size in front of what the heap sees, so that a
// free or a realloc knows what it gives back; the header keeps the
// alignment malloc gives.
constexpr std::size_t header_size = alignof(std::max_align_t);
static_assert(header_size >= sizeof(std::size_t), "the header holds a size");

// Duktape tries a refused request again after each of its garbage
// collections, ten of them (DUK_HEAP_ALLOC_FAIL_MARKANDSWEEP_LIMIT), and
// gives up after that: the tenth refusal in a row of the same request is
// its last.
constexpr int last_refusal = 10;

constexpr double bytes_per_mib = 1024.0 * 1024.0;

// Asking the clock costs about as much as an allocation; every so many of
// them it is nothing, and a built-in that allocates still stops within a
// millisecond or so of its deadline.
constexpr std::uint32_t allocations_per_clock_check = 1024;

char* block_of(void* ptr) { return static_cast<char*>(ptr) - header_size; }

std::size_t size_of(void* ptr) {
  std::size_t size = 0;
  std::memcpy(&size, block_of(ptr), sizeof size);
  return size;
}

void* user_part(void* block, std::size_t size) {
  std::memcpy(block, &size, sizeof size);
  return static_cast<char*>(block) + header_size;
}

// Whether the heap may grow from holding `old_size` to `new_size` bytes of
// one block; a refusal is counted, and its last try ends the script.
bool may_grow(std::size_t old_size, std::size_t new_size) {
  script_memory_data& memory = script_memory_state;
  // Read in place: this runs for every allocation of a script.
  const script_watchdog_data& watchdog = script_watchdog_state;
  if (new_size <= old_size || !watchdog.armed) return true;
  // A call that is ending gets nothing more: the built-in it is in fails,
  // and the executor's check ends the script at its next instruction.
  if (watchdog.verdict != script_watchdog_verdict::none) return false;
  if (++memory.allocations_since_clock >= allocations_per_clock_check) {
    memory.allocations_since_clock = 0;
    if (script_watchdog_ending(true)) return false;
  }
  const std::size_t others = memory.used_bytes - old_size;
  if (others <= memory.limit_bytes && new_size <= memory.limit_bytes - others) {
    if (new_size == memory.refused_size) memory.refusals_in_a_row = 0;
    return true;
  }
  ++memory.refusals;
  if (new_size != memory.refused_size) memory.refusals_in_a_row = 0;
  memory.refused_size = new_size;
  if (++memory.refusals_in_a_row >= last_refusal) {
    memory.refusals_in_a_row = 0;
    script_watchdog_end_call(script_watchdog_verdict::out_of_memory);
  }
  return false;
}

}  // namespace

void script_memory_set_limit(std::size_t bytes) {
  if (bytes != 0) script_memory_state.limit_bytes = bytes;
}

std::size_t script_memory_limit() { return script_memory_state.limit_bytes; }

double script_memory_limit_mib() { return static_cast<double>(script_memory_state.limit_bytes) / bytes_per_mib; }

std::size_t script_memory_in_use() { return script_memory_state.used_bytes; }

std::uint64_t script_memory_refusals() { return script_memory_state.refusals; }

void* script_memory_alloc(void*, duk_size_t size) {
  if (size > SIZE_MAX - header_size || !may_grow(0, size)) return nullptr;
  void* block = std::malloc(header_size + size);
  if (block == nullptr) return nullptr;
  script_memory_state.used_bytes += size;
  return user_part(block, size);
}

void* script_memory_realloc(void* udata, void* ptr, duk_size_t size) {
  if (ptr == nullptr) return script_memory_alloc(udata, size);
  if (size == 0) {
    script_memory_free(udata, ptr);
    return nullptr;
  }
  const std::size_t old_size = size_of(ptr);
  if (size > SIZE_MAX - header_size || !may_grow(old_size, size)) return nullptr;
  void* block = std::realloc(block_of(ptr), header_size + size);
  if (block == nullptr) return nullptr;
  script_memory_state.used_bytes = script_memory_state.used_bytes - old_size + size;
  return user_part(block, size);
}

void script_memory_free(void*, void* ptr) {
  if (ptr == nullptr) return;
  script_memory_state.used_bytes -= size_of(ptr);
  std::free(block_of(ptr));
}
