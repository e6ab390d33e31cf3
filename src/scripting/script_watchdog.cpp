/*
 * Keeps one deadline for the script call in progress and decides whether that call must end.
 * Arming sets the deadline and clears the verdict; while the call runs, Duktape's interrupt check
 * and the heap's allocator reach the same judge, whose first verdict other than none stays until
 * the next arming. Disarming judges once more and returns the result. The state is one set for the
 * process, so arming again replaces the running deadline.
 */
#include "scripting/script_watchdog.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "scripting/script_heap.h"

namespace {

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool usable(double seconds) { return std::isfinite(seconds) && seconds > 0.0; }

}  // namespace

void script_watchdog_set_limits(const script_time_limits& limits) {
  // Each limit is checked by itself: {0, 2} keeps the old start-up limit and still sets the frame
  // limit to 2 seconds.
  if (usable(limits.start_up_seconds)) script_watchdog_state.limits.start_up_seconds = limits.start_up_seconds;
  if (usable(limits.per_frame_seconds)) script_watchdog_state.limits.per_frame_seconds = limits.per_frame_seconds;
}

script_time_limits script_watchdog_limits() { return script_watchdog_state.limits; }

double script_watchdog_seconds(script_budget budget) {
  const script_time_limits& limits = script_watchdog_state.limits;
  return budget == script_budget::per_frame ? limits.per_frame_seconds : limits.start_up_seconds;
}

void script_watchdog_set_stop_query(bool (*stop_requested)()) {
  script_watchdog_state.stop_requested = stop_requested;
}

bool script_watchdog_stop_requested() {
  return script_watchdog_state.stop_requested != nullptr && script_watchdog_state.stop_requested();
}

// A budget too large for the clock's range (days, years) simply never ends.
void script_watchdog_arm(script_budget budget) {
  const std::int64_t now = now_ns();
  const double budget_ns = script_watchdog_seconds(budget) * 1e9;
  // Compared as doubles before any cast, since converting an out-of-range double or overflowing
  // the sum is undefined: 1e10 seconds are 1e19 ns, above the maximum of about 9.2e18.
  const double room = static_cast<double>(std::numeric_limits<std::int64_t>::max() - now);
  script_watchdog_state.deadline_ns =
      budget_ns >= room ? std::numeric_limits<std::int64_t>::max() : now + static_cast<std::int64_t>(budget_ns);
  // A verdict outlives disarming; left in place, it would end the new call at its first check.
  script_watchdog_state.verdict = script_watchdog_verdict::none;
  script_watchdog_state.armed = true;
}

namespace {

// The verdict of the call running now, once the check has answered.
script_watchdog_verdict judge(script_watchdog_data& state) {
  if (state.verdict != script_watchdog_verdict::none) return state.verdict;
  // Asked before the clock, so a call that is both late and asked to stop counts as stopped.
  if (script_watchdog_stop_requested()) {
    state.verdict = script_watchdog_verdict::stopped;
  } else if (now_ns() >= state.deadline_ns) {
    state.verdict = script_watchdog_verdict::timed_out;
  }
  return state.verdict;
}

}  // namespace

script_watchdog_verdict script_watchdog_disarm() {
  script_watchdog_data& state = script_watchdog_state;
  // Without an armed call the deadline is a stale one, and judging it would report a time-out.
  const script_watchdog_verdict verdict = state.armed ? judge(state) : state.verdict;
  state.armed = false;
  return verdict;
}

bool script_watchdog_armed() { return script_watchdog_state.armed; }

bool script_watchdog_ending(bool ask_clock) {
  script_watchdog_data& state = script_watchdog_state;
  if (!state.armed) return false;
  if (state.verdict != script_watchdog_verdict::none) return true;
  return ask_clock && judge(state) != script_watchdog_verdict::none;
}

void script_watchdog_end_call(script_watchdog_verdict verdict) {
  script_watchdog_data& state = script_watchdog_state;
  if (state.armed && state.verdict == script_watchdog_verdict::none) state.verdict = verdict;
}

// Once it has answered true it keeps answering true until the call is over:
// Duktape then unwinds every try/catch of the script instead of running it.
extern "C" int kestrune_script_interrupt_check(void*) {
  script_watchdog_data& state = script_watchdog_state;
  if (!state.armed) return 0;
  return judge(state) != script_watchdog_verdict::none ? 1 : 0;
}
