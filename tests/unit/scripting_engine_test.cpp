/*
 * Drives the script engine through its public calls and judges it by what it prints. For each test
 * the fixture starts an engine, run() captures the output of one source and checks that the value
 * stack is back at 0, and eval() wraps an expression in print(String(...)) to read a value back.
 * Globals live as long as the engine, so the order of runs within a test matters. The later tests
 * run twice, with the source cache on and off, and expect the same script behaviour both times;
 * only the number of kept sources may differ.
 */
#include <string>
#include <vector>

#include "unit/scripting_fixture.h"

namespace {

// The engine's category comes first, then the exception's own text, which starts with its type.
const std::string syntax_error_prefix = "SCRIPTING ENGINE ERROR:  - syntax error -  SyntaxError: ";

using script_engine = scripting_fixture;

TEST_F(script_engine, init_registers_the_five_natives_in_order_then_runs_the_self_test) {
  // init_output was captured while the fixture started the engine, so the test only has to compare
  // it.
  EXPECT_EQ(init_output,
            "Scripting Engine: 'print' function added\n"
            "Scripting Engine: 'clearScreen' function added\n"
            "Scripting Engine: 'getTime' function added\n"
            "Scripting Engine: 'getGeometry' function added\n"
            "Scripting Engine: 'setGeometry' function added\n"
            "Scripting Engine: Initilized\n");
  EXPECT_EQ(script_engine_stack_top(), 0);
  for (const char* name : {"print", "clearScreen", "getTime", "getGeometry", "setGeometry"}) {
    EXPECT_EQ(eval(std::string("typeof ") + name), "function") << name;
  }
}

// A second init reuses the heap; a global the script made read-only cannot be
// registered again, which shows the failure path.
TEST_F(script_engine, a_native_that_cannot_be_registered_stops_init) {
  // Non-writable and non-configurable together are needed: either one left open would still allow
  // the property to be changed or defined again.
  ASSERT_TRUE(run("Object.defineProperty(this, 'getTime', { value: 1, writable: false, configurable: false });").ok);
  // A separate flag takes the failed init. The fixture's own ready stays true, so eval() below
  // still works and TearDown cleans up as usual.
  bool again = false;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(script_engine_init(again));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Scripting Engine: 'print' function added\n"
            "Scripting Engine: 'clearScreen' function added\n"
            "Scripting Engine: Failed to add the 'getTime' function to the global scope\n");
  EXPECT_FALSE(again);
  EXPECT_EQ(script_engine_stack_top(), 0);
  // The script's value has survived, and print still works after the aborted init.
  EXPECT_EQ(eval("getTime"), "1");
}

// One source with the result and the exact output expected of it.
struct run_case {
  const char* source;
  bool ok;
  const char* output;
};

TEST_F(script_engine, runs_whole_sources_and_prints_only_string_arguments) {
  // All cases share one engine and run in order: the source that prints lastDigit relies on the
  // one before it. An argument that is not a string prints an empty line, while no argument prints
  // nothing at all.
  const std::vector<run_case> cases = {
      {"print('a');", true, "Scripting Engine: a\n"},
      // The whole text is parsed: no final character is lost.
      {"print('a')", true, "Scripting Engine: a\n"},
      {"if (true) { print('b'); }", true, "Scripting Engine: b\n"},
      {"var lastDigit = 12", true, ""},
      {"print(String(lastDigit))", true, "Scripting Engine: 12\n"},
      {"print('a');\n", true, "Scripting Engine: a\n"},
      {"print(42);", true, "Scripting Engine: \n"},
      {"print({});", true, "Scripting Engine: \n"},
      {"print(Symbol('s'));", true, "Scripting Engine: \n"},
      {"print('x', 'y');", true, "Scripting Engine: x\n"},
      {"print();", true, ""},
      {"print('\\u00e9\\u20ac');", true, "Scripting Engine: \xc3\xa9\xe2\x82\xac\n"},
      {"print('one'); print('two');", true, "Scripting Engine: one\nScripting Engine: two\n"},
      // Thrown while running: false, and the bridge itself prints nothing.
      {"undefinedFunction();", false, ""},
      {"print('before'); throw 1;", false, "Scripting Engine: before\n"},
      {"throw new TypeError('t');", false, ""},
  };
  for (const run_case& c : cases) {
    const script_run_result result = run(c.source);
    EXPECT_EQ(result.ok, c.ok) << c.source;
    EXPECT_EQ(result.output, c.output) << c.source;
  }
}

TEST_F(script_engine, parse_errors_print_one_line_with_their_category_and_fail) {
  // An unclosed call, a stray brace, a missing variable name and an unclosed string.
  for (const char* source : {"print('a'", "}", "var = 1;", "print('unterminated);"}) {
    const script_run_result result = run(source);
    EXPECT_FALSE(result.ok) << source;
    EXPECT_EQ(result.output.rfind(syntax_error_prefix, 0), 0u) << result.output;
    // The first line end must also be the last character, which means exactly one line. Empty
    // output would pass this comparison, as both sides would be npos, so the prefix check before
    // it is needed.
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
  }
  // Nesting beyond the compiler's limit is a RangeError, not a SyntaxError.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']') + ";";
  const script_run_result result = run(deep);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.output.rfind("SCRIPTING ENGINE ERROR:  - range error -  RangeError: ", 0), 0u) << result.output;
}

TEST_F(script_engine, runs_nothing_while_not_ready) {
  // The engine itself is running here, so the flag alone must stop the run.
  bool not_ready = false;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(script_engine_run(not_ready, "print('a');"));
  // This source would print a syntax error if it were compiled; silence shows that it is not even
  // parsed.
  EXPECT_FALSE(script_engine_run(not_ready, "print('a'"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(eval("typeof neverSet"), "undefined");
}

TEST_F(script_engine, globals_are_shared_between_runs) {
  EXPECT_TRUE(run("var shared = 5; function twice() { return shared * 2; }").ok);
  EXPECT_TRUE(run("shared = shared + 1;").ok);
  // The function reads the global when it is called, not when it was declared: 5 + 1 = 6, doubled
  // is 12.
  EXPECT_EQ(eval("twice()"), "12");
  // Outside strict mode, assigning to an undeclared name creates a global.
  EXPECT_TRUE(run("implicitGlobal = 'kept';").ok);
  EXPECT_EQ(eval("implicitGlobal"), "kept");
}

TEST_F(script_engine, get_time_reads_the_script_time) {
  EXPECT_EQ(eval("getTime()"), "0");
  // 1.25 is exact as a float, so it prints unchanged; 0.1f widened to double would print as
  // 0.10000000149011612.
  script_time = static_cast<double>(1.25f);
  EXPECT_EQ(eval("getTime()"), "1.25");
  EXPECT_EQ(eval("getTime(1, 2, 3)"), "1.25");
}

TEST_F(script_engine, runs_before_init_and_after_cleanup_fail_quietly) {
  // TearDown cleans up once more after this, so a second cleanup must do no harm.
  script_engine_cleanup(ready);
  // The flag claims an engine that is gone, so a run must not rely on the flag alone.
  bool forced = true;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(script_engine_run(forced, "print('a');"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // -1 stands for no engine, as opposed to 0 for an empty stack.
  EXPECT_EQ(script_engine_stack_top(), -1);
}

// The cache must not change what a run does: each run of a kept source is a
// fresh evaluation of global code. Checked with the cache on and off.
class script_engine_cache : public scripting_fixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    scripting_fixture::SetUp();
    // This must follow the base SetUp, which turns the cache on. The base TearDown turns it on
    // again, so the setting does not leak into other tests.
    script_engine_set_cache(GetParam());
  }
};

TEST_P(script_engine_cache, the_same_source_run_twice_behaves_like_two_fresh_runs) {
  // The declaration is hoisted, so runs exists but is undefined in the first run, giving 1. The
  // second run finds that 1 and gives 2.
  const char* counter = "var runs = (typeof runs === 'undefined') ? 1 : runs + 1; print(String(runs));";
  EXPECT_EQ(run(counter).output, "Scripting Engine: 1\n");
  EXPECT_EQ(run(counter).output, "Scripting Engine: 2\n");

  // A var without initialiser keeps its value; a function declaration is
  // bound afresh on every run.
  const char* declare = "var kept; function answer() { return 1; }";
  EXPECT_TRUE(run(declare).ok);
  // Replaces the declared function with one that returns 2, so the 1 expected below can only come
  // from binding the declaration again.
  EXPECT_TRUE(run("kept = 'value'; answer = function () { return 2; };").ok);
  EXPECT_TRUE(run(declare).ok);
  EXPECT_EQ(eval("kept"), "value");
  EXPECT_EQ(eval("answer()"), "1");

  // Strict global code still sees the global object as this.
  const char* strict = "'use strict'; print(String(this === Function('return this')()));";
  // A function made by Function() is not strict even when strict code calls it, so it returns the
  // global object to compare with.
  EXPECT_EQ(run(strict).output, "Scripting Engine: true\n");
  EXPECT_EQ(run(strict).output, "Scripting Engine: true\n");

  // Object and regular expression literals are new objects on every run.
  const char* literal = "var previous = current; var current = { re: /a/g }; current.re.lastIndex = 7;";
  EXPECT_TRUE(run("var current = null;").ok);
  EXPECT_TRUE(run(literal).ok);
  // After the first run previous is null and current is the first object. This run moves that
  // object to previous and makes a new one, so a reused literal would make the two equal.
  EXPECT_TRUE(run(literal).ok);
  EXPECT_EQ(eval("previous !== current && current.re.lastIndex === 7 && previous.re !== current.re"), "true");

  const char* throwing = "print('t'); throw new Error('e');";
  // With the cache on, the second pass may use a kept source; an exception in the first must not
  // change how it behaves.
  for (int i = 0; i < 2; ++i) {
    const script_run_result result = run(throwing);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.output, "Scripting Engine: t\n");
  }
}

TEST_P(script_engine_cache, a_failing_parse_reports_on_every_run) {
  // A failed parse must not be remembered in a way that silences later reports or lets the source
  // pass.
  for (int i = 0; i < 3; ++i) {
    const script_run_result result = run("print('a'");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.output.rfind(syntax_error_prefix, 0), 0u) << result.output;
  }
}

TEST_P(script_engine_cache, a_changed_source_is_compiled_anew) {
  // Later counts are compared with this one, not with 0, because the engine has already been
  // started with the cache on.
  const std::size_t before = script_engine_cached_sources();
  EXPECT_EQ(run("print('one');").output, "Scripting Engine: one\n");
  EXPECT_EQ(run("print('two');").output, "Scripting Engine: two\n");
  EXPECT_EQ(run("print('one');").output, "Scripting Engine: one\n");
  // Three runs but two different texts, so the cache grows by 2; switched off, it does not grow.
  EXPECT_EQ(script_engine_cached_sources(), GetParam() ? before + 2 : before);
  // Keys that are special names on ordinary objects are plain keys here.
  for (const char* source : {"__proto__", "constructor", "toString", "hasOwnProperty"}) {
    // The first run looks up a key that was never stored, where an ordinary object would return an
    // inherited member. The second run looks it up once it may have been kept.
    EXPECT_TRUE(run(source).ok) << source;
    EXPECT_TRUE(run(source).ok) << source;
  }
}

TEST_P(script_engine_cache, stays_bounded_when_sources_keep_changing) {
  // 1000 different sources are far more than the 256 allowed, so older ones have to make way. The
  // limit is checked after each run, not just at the end.
  for (int i = 0; i < 1000; ++i) {
    const std::string source = "var generated = " + std::to_string(i) + ";";
    ASSERT_TRUE(run(source).ok) << source;
    ASSERT_LE(script_engine_cached_sources(), 256u);
  }
  EXPECT_EQ(eval("generated"), "999");
  // A source larger than the byte bound is compiled every time, never kept.
  const std::string large = "var big = '" + std::string(9 * 1024 * 1024, 'x') + "'; print(String(big.length));";
  // Counted after eval(), which is itself a run and may add a source.
  const std::size_t before_large = script_engine_cached_sources();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(run(large).output, "Scripting Engine: 9437184\n");
    // An unchanged count also shows that the large source pushed out none of those already kept.
    EXPECT_EQ(script_engine_cached_sources(), before_large);
  }
}

// Runs each cache test in both modes; the names end in "on" or "off", so a failure shows its mode.
INSTANTIATE_TEST_SUITE_P(cache, script_engine_cache, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "on" : "off"; });

}  // namespace
