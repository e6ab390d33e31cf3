// Reading drivers' shader logs: the location and severity of each message in
// the forms the common drivers write.
#include <gtest/gtest.h>

#include "effects/shader_log.h"

namespace {

// Each line is parsed on its own, so a row states the one entry it must give. The column is 0 for
// forms that carry none, such as 0(27) and ERROR: 0:4:.
TEST(shader_log, reads_the_location_and_severity_of_each_driver_form) {
  struct log_case {
    const char* line;
    int line_number;
    int column;
    bool warning;
    const char* message;
  };
  // The last two rows have no usable location: the whole line, prefix included, becomes the
  // message, and line and column are 0. 99999999999 does not fit a 32-bit int, so the text is kept
  // whole instead of yielding a wrapped number.
  const log_case cases[] = {
      {"0:12(5): error: syntax error, unexpected '}'", 12, 5, false, "syntax error, unexpected '}'"},
      {"0:3(10): warning: `x' used uninitialized", 3, 10, true, "`x' used uninitialized"},
      {"0(27) : error C1008: undefined variable \"foo\"", 27, 0, false, "undefined variable \"foo\""},
      {"ERROR: 0:4: 'vec5' : undeclared identifier", 4, 0, false, "'vec5' : undeclared identifier"},
      {"WARNING: 0:9: extension not supported", 9, 0, true, "extension not supported"},
      {"error: linking with uncompiled shader", 0, 0, false, "error: linking with uncompiled shader"},
      {"0:99999999999(1): error: x", 0, 0, false, "0:99999999999(1): error: x"},
  };
  for (const log_case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<shader_log_entry> entries = parse_shader_log(c.line);
    // Fatal on failure, because the checks below index entry 0.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].line, c.line_number);
    EXPECT_EQ(entries[0].column, c.column);
    EXPECT_EQ(entries[0].warning, c.warning);
    EXPECT_EQ(entries[0].message, c.message);
  }
}

TEST(shader_log, one_entry_per_line_with_blank_lines_and_carriage_returns_dropped) {
  // Four lines go in: the empty one and the one of three blanks give no entry, and the last counts
  // without a line feed.
  const auto entries = parse_shader_log("0:1(2): error: a\r\n\n   \n0:2(3): error: b");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].message, "a");
  EXPECT_EQ(entries[1].line, 2);
  EXPECT_TRUE(parse_shader_log("").empty());
}

TEST(shader_log, messages_are_placed_where_the_author_wrote_the_line) {
  source_map origins;
  origins.add_line("fx/top.fs", 1);
  origins.add_line("fx/common.glsl", 7);
  const auto placed = place_shader_log(
      "0:2(5): error: in the include\n0:9(1): warning: past the text\nerror: no location", origins,
      "fx/top.fs");
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].file, "fx/common.glsl");
  EXPECT_EQ(placed[0].line, 7);
  EXPECT_EQ(placed[0].column, 5);
  EXPECT_FALSE(placed[0].warning);
  // Lines the map does not know stay on the compiled file, without a place.
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(placed[i].file, "fx/top.fs");
    EXPECT_EQ(placed[i].line, 0);
    EXPECT_EQ(placed[i].column, 0);
  }
  // Losing the place does not lose the severity.
  EXPECT_TRUE(placed[1].warning);
}

}  // namespace
