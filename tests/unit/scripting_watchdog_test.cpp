// The deadline of a script call and the stop request, through the real
// engine: what ends a call, what survives it, and the limits' rules.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "scripting/script_engine.h"
#include "scripting/script_watchdog.h"
#include "unit/scripting_fixture.h"

namespace {

// The stop request arrives after the query has said no this many times
// (the engine asks before a call and then while it runs); -1: never.
int refusals_left = -1;
bool stop_query() {
  if (refusals_left < 0) return false;
  if (refusals_left == 0) return true;
  --refusals_left;
  return false;
}

// A stop request that arrives at `stop_time`, whoever asks.
std::chrono::steady_clock::time_point stop_time;
bool stop_after_a_moment() { return std::chrono::steady_clock::now() >= stop_time; }

class script_watchdog : public scripting_fixture {
 protected:
  void SetUp() override {
    scripting_fixture::SetUp();
    saved = script_watchdog_limits();
    refusals_left = -1;
    script_watchdog_set_stop_query(stop_query);
    script_watchdog_set_limits({0.3, 0.2});
  }
  void TearDown() override {
    script_watchdog_set_stop_query(nullptr);
    script_watchdog_set_limits(saved);
    scripting_fixture::TearDown();
  }

  // The outcome and how long the call took, in seconds.
  std::pair<script_outcome, double> timed_call(const char* source, script_budget budget) {
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    const script_outcome outcome = script_engine_call(ready, source, budget);
    output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(script_engine_stack_top(), 0);
    return {outcome, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
  }

  script_time_limits saved;
  std::string output;
};

}  // namespace

// Each budget ends its own call; a try/catch, a finally or a loop inside a
// called function cannot hold the call; the heap goes on working.
TEST_F(script_watchdog, a_call_past_its_budget_is_ended_whatever_the_script_does) {
  struct runaway {
    const char* source;
    script_budget budget;
    double limit;
  };
  const runaway cases[] = {
      {"while (true) {}", script_budget::per_frame, 0.2},
      {"while (true) {}", script_budget::start_up, 0.3},
      {"for (;;) { try { while (true) {} } catch (e) { print('caught'); } }", script_budget::per_frame, 0.2},
      {"try { while (true) {} } finally { while (true) {} }", script_budget::per_frame, 0.2},
      {"function spin() { for (;;) {} } [1, 2].map(spin);", script_budget::per_frame, 0.2},
  };
  for (const runaway& c : cases) {
    SCOPED_TRACE(c.source);
    const auto [outcome, seconds] = timed_call(c.source, c.budget);
    EXPECT_EQ(outcome, script_outcome::timed_out);
    EXPECT_GE(seconds, c.limit - 0.01);
    EXPECT_LT(seconds, c.limit + 1.0);
    EXPECT_EQ(output, "") << "no script code runs once the call is ended";
    EXPECT_EQ(eval("1 + 1"), "2");
  }
}

// A built-in function that does not allocate runs to its end between two
// of the executor's checks; the call is judged when it returns, so one that
// returned past its budget is past it all the same. The search (about a
// second here, far past the budget of 0.2 s) compares in place.
TEST_F(script_watchdog, a_built_in_that_returns_past_the_budget_counts_as_past_it) {
  ASSERT_EQ(timed_call("var hay = 'a'.repeat(1000000), needle = 'a'.repeat(60000) + 'b';", script_budget::start_up)
                .first,
            script_outcome::ran);
  const auto [outcome, seconds] = timed_call("hay.indexOf(needle); print('returned');", script_budget::per_frame);
  EXPECT_EQ(outcome, script_outcome::timed_out) << "took " << seconds << " s";
  EXPECT_GE(seconds, 0.2);
  EXPECT_EQ(eval("1 + 1"), "2");
}

// A built-in that allocates as it goes is cut short at its deadline, not
// only judged when it returns: each of these would run for a minute.
TEST_F(script_watchdog, a_built_in_that_allocates_is_cut_short_at_the_deadline) {
  const char* const endless_built_ins[] = {
      "Array.prototype.indexOf.call({length: 300000000}, 1);",
      "new Array(300000000).join('');",
      "/^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!');",
  };
  for (const char* source : endless_built_ins) {
    SCOPED_TRACE(source);
    const auto [outcome, seconds] = timed_call(source, script_budget::per_frame);
    EXPECT_EQ(outcome, script_outcome::timed_out);
    EXPECT_LT(seconds, 20.0) << "the built-in ran to its end";
    EXPECT_EQ(eval("1 + 1"), "2");
  }
  // A stop request (Ctrl-C) is seen as soon.
  script_watchdog_set_limits({600.0, 600.0});
  stop_time = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  script_watchdog_set_stop_query(stop_after_a_moment);
  const auto [outcome, seconds] = timed_call(endless_built_ins[0], script_budget::per_frame);
  EXPECT_EQ(outcome, script_outcome::stopped);
  EXPECT_LT(seconds, 20.0) << "the built-in ran to its end";
  script_watchdog_set_stop_query(stop_query);
}

// A stop request that arrives while a built-in runs is seen when it
// returns: the call is stopped, not reported as run.
TEST_F(script_watchdog, a_stop_request_during_a_built_in_is_seen_when_it_returns) {
  script_watchdog_set_limits({60.0, 60.0});
  ASSERT_EQ(timed_call("var hay = 'a'.repeat(1000000), needle = 'a'.repeat(60000) + 'b';", script_budget::start_up)
                .first,
            script_outcome::ran);
  stop_time = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  script_watchdog_set_stop_query(stop_after_a_moment);
  const auto [outcome, seconds] = timed_call("hay.indexOf(needle);", script_budget::per_frame);
  EXPECT_EQ(outcome, script_outcome::stopped) << "took " << seconds << " s";
  script_watchdog_set_stop_query(stop_query);
  EXPECT_EQ(eval("'again'"), "again");
}

TEST_F(script_watchdog, calls_within_their_budget_and_failures_keep_their_outcome) {
  EXPECT_EQ(timed_call("var t = Date.now(); while (Date.now() - t < 100) {}", script_budget::per_frame).first,
            script_outcome::ran);
  EXPECT_EQ(timed_call("no_such_function();", script_budget::per_frame).first, script_outcome::failed);
  EXPECT_EQ(timed_call("print('unclosed';", script_budget::per_frame).first, script_outcome::failed);
  EXPECT_NE(output.find("syntax error"), std::string::npos);
  // The deadline is the call's, not the process's: many short calls in a
  // row never add up to a timeout.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(timed_call("var t = Date.now(); while (Date.now() - t < 80) {}", script_budget::per_frame).first,
              script_outcome::ran);
  }
}

TEST_F(script_watchdog, a_stop_request_ends_a_running_call_and_runs_no_new_one) {
  script_watchdog_set_limits({60.0, 60.0});
  refusals_left = 3;
  const auto [outcome, seconds] = timed_call("print('spinning'); while (true) {}", script_budget::per_frame);
  EXPECT_EQ(outcome, script_outcome::stopped);
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(output, "Scripting Engine: spinning\n");
  // While the request stands, nothing new runs.
  const auto [stopped, stop_seconds] = timed_call("print('never');", script_budget::start_up);
  EXPECT_EQ(stopped, script_outcome::stopped);
  EXPECT_EQ(output, "");
  refusals_left = -1;
  EXPECT_EQ(eval("'again'"), "again");
}

TEST_F(script_watchdog, limits_take_only_positive_finite_seconds) {
  script_watchdog_set_limits({5.0, 0.5});
  const double bad[] = {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()};
  for (const double value : bad) script_watchdog_set_limits({value, value});
  EXPECT_EQ(script_watchdog_seconds(script_budget::start_up), 5.0);
  EXPECT_EQ(script_watchdog_seconds(script_budget::per_frame), 0.5);
  // A limit beyond the clock's range never ends a call early.
  script_watchdog_set_limits({1e300, 1e300});
  EXPECT_EQ(timed_call("print('fine');", script_budget::per_frame).first, script_outcome::ran);
}
