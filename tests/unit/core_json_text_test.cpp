// Single-quoted strings of a description become double-quoted ones before
// jsoncpp sees them; nothing else of the text changes.

#include <gtest/gtest.h>

#include "core/json_text.h"

TEST(core_json_text, single_quoted_strings_become_equal_double_quoted_strings) {
  struct text_case {
    const char* text;
    const char* expected;
  };
  const text_case cases[] = {
      {R"({'a': 'say "hi"'})", R"({"a": "say \"hi\""})"},
      {R"('it\'s')", R"("it's")"},
      {R"('a\"b\\c\n')", R"("a\"b\\c\n")"},
      {R"("don't" 'x')", R"("don't" "x")"},
      {"// it's a comment\n{'a': 1}", "// it's a comment\n{\"a\": 1}"},
      {"/* 'x' \"y */ 'z'", "/* 'x' \"y */ \"z\""},
      {R"("esc \" 'q'" 'r')", R"("esc \" 'q'" "r")"},
      {"'unterminated", "\"unterminated"},
      {"{ \"a\": 1 } /", "{ \"a\": 1 } /"},
      {"", ""},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(double_quote_strings(c.text), c.expected) << c.text;
  }
}
