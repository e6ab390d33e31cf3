// The script heap's memory limit, through the real engine: a script that
// takes more than the limit is ended as out of memory whatever it does, the
// heap goes on working, and garbage (cyclic garbage too) never counts
// against a script.

#include <gtest/gtest.h>

#include <string>

#include "scripting/script_engine.h"
#include "scripting/script_memory.h"
#include "unit/scripting_fixture.h"

namespace {

constexpr std::size_t mib = 1024 * 1024;

class script_memory : public scripting_fixture {
 protected:
  void SetUp() override {
    saved = script_memory_limit();
    script_memory_set_limit(64 * mib);
    scripting_fixture::SetUp();
  }
  void TearDown() override {
    scripting_fixture::TearDown();
    script_memory_set_limit(saved);
  }

  script_outcome call(const char* source, script_budget budget = script_budget::start_up) {
    testing::internal::CaptureStdout();
    const script_outcome outcome = script_engine_call(ready, source, budget);
    output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(script_engine_stack_top(), 0);
    return outcome;
  }

  std::size_t saved = 0;
  std::string output;
};

}  // namespace

TEST_F(script_memory, a_script_past_the_limit_is_ended_as_out_of_memory_whatever_it_does) {
  const char* const runaways[] = {
      "(function () { var a = []; while (true) a.push(new Array(1e6)); })();",
      "(function () { var a = []; for (;;) { try { a.push(new Array(1e6)); } catch (e) {} } })();",
      "(function () { var s = 'x'; while (true) s = s + s; })();",
      "(function () { var a = []; for (;;) a.push({ n: a.length, text: 'item ' + a.length }); })();",
  };
  for (const char* source : runaways) {
    SCOPED_TRACE(source);
    EXPECT_EQ(call(source), script_outcome::out_of_memory);
    EXPECT_LE(script_memory_in_use(), 64 * mib);
    EXPECT_EQ(eval("1 + 1"), "2") << "the heap goes on working once the script's values are gone";
  }
  // A script that keeps what it took leaves the heap full for the next
  // ones, which fail the same way until it lets go.
  // (Typed arrays: the collector may shrink an array of holes.)
  EXPECT_EQ(call("var kept = []; while (true) kept.push(new Uint8Array(1024 * 1024));"),
            script_outcome::out_of_memory);
  EXPECT_EQ(call("var more = new Uint8Array(16 * 1024 * 1024);"), script_outcome::out_of_memory);
  EXPECT_EQ(call("kept = null;"), script_outcome::ran);
  EXPECT_EQ(call("var more = new Uint8Array(16 * 1024 * 1024);"), script_outcome::ran);
}

TEST_F(script_memory, garbage_is_collected_before_an_allocation_is_refused) {
  // Ten times the limit in all, never more than a few MiB at once; the
  // cycles are freed only by a collection, which the limit waits for.
  EXPECT_EQ(call("for (var i = 0; i < 640; i++) { var x = new Uint8Array(1024 * 1024); x[0] = i; }"),
            script_outcome::ran);
  EXPECT_EQ(call("for (var i = 0; i < 640; i++) { var o = { big: new Uint8Array(1024 * 1024) }; o.self = o; }"),
            script_outcome::ran);
  EXPECT_EQ(call("var a = []; for (var i = 0; i < 3; i++) a.push(new Uint8Array(1024 * 1024)); "
                 "print(String(a.length));"),
            script_outcome::ran);
  EXPECT_EQ(output, "Scripting Engine: 3\n");
}

TEST_F(script_memory, the_limit_bounds_only_the_scripts_and_takes_only_a_size) {
  script_memory_set_limit(0);
  EXPECT_EQ(script_memory_limit(), 64 * mib) << "0 is no limit to set";
  EXPECT_EQ(script_memory_limit_mib(), 64.0);
  // Below what the engine itself holds, a script cannot allocate at all,
  // but the engine itself stays usable once the limit is raised.
  script_memory_set_limit(1);
  EXPECT_EQ(call("var x = new Array(1000);"), script_outcome::out_of_memory);
  script_memory_set_limit(64 * mib);
  EXPECT_EQ(eval("'fine'"), "fine");
}
