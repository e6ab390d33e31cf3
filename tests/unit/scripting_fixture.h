#pragma once
// A started script engine per test, with standard output captured around
// each run and the value stack checked for balance after it.

#include <gtest/gtest.h>

#include <string>

#include "scripting/script_engine.h"
#include "scripting/script_exchange.h"

struct script_run_result {
  bool ok;
  std::string output;
};

class scripting_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    script_time = 0.0;
    script_vertices.clear();
    script_elements.clear();
    script_geometry_changed = false;
    script_engine_set_cache(true);
    testing::internal::CaptureStdout();
    const bool started = script_engine_init(ready);
    init_output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << init_output;
    ASSERT_TRUE(ready);
  }

  void TearDown() override {
    script_engine_cleanup(ready);
    script_engine_set_cache(true);
    EXPECT_FALSE(ready);
    EXPECT_EQ(script_engine_stack_top(), -1);
  }

  script_run_result run(const std::string& source) {
    testing::internal::CaptureStdout();
    const bool ok = script_engine_run(ready, source.c_str());
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(script_engine_stack_top(), 0) << "value stack left unbalanced by: " << source;
    return {ok, output};
  }

  // Runs `expression` and returns what it prints as a String, without the
  // output line's prefix and line end.
  std::string eval(const std::string& expression) {
    const script_run_result result = run("print(String(" + expression + "));");
    EXPECT_TRUE(result.ok) << expression;
    const std::string prefix = "Scripting Engine: ";
    if (result.output.rfind(prefix, 0) != 0 || result.output.empty() || result.output.back() != '\n') {
      ADD_FAILURE() << "unexpected output for " << expression << ": " << result.output;
      return result.output;
    }
    return result.output.substr(prefix.size(), result.output.size() - prefix.size() - 1);
  }

  bool ready = false;
  std::string init_output;
};
