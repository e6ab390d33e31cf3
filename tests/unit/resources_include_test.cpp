// "#include " expansion: which lines count, how names resolve, and the line
// feeds of the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "resources/archive_writer.h"
#include "resources/demo_filesystem.h"
#include "resources/include_expansion.h"
#include "resources/resource_reader.h"
#include "resources/source_map.h"
#include "resources_test_support.h"

using namespace resources_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

struct path_case {
  const char* top;
  const char* include;
  const char* expected;
};

TEST(include_path, resolves_against_the_directory_of_the_top_level_name) {
  // The directory is what precedes the last slash of the top-level name, with backslashes turned
  // into slashes first. A name that starts with a slash or a drive stands alone. Nothing else is
  // tidied: .. stays in the path, quotes are part of the name, and an empty name gives the bare
  // directory.
  const path_case cases[] = {
      {"data/fx/main.glsl", "common.glsl", "data/fx/common.glsl"},
      {"main.glsl", "common.glsl", "common.glsl"},
      {"data/main.glsl", "sub\\inc.glsl", "data/sub/inc.glsl"},
      {"data\\main.glsl", "inc.glsl", "data/inc.glsl"},
      {"data/main.glsl", "../up.glsl", "data/../up.glsl"},
      {"data/main.glsl", "\"q.glsl\"", "data/\"q.glsl\""},
      {"data/main.glsl", "/abs/x.glsl", "/abs/x.glsl"},
      {"data/main.glsl", "\\abs\\x.glsl", "/abs/x.glsl"},
      {"data/main.glsl", "C:/x.glsl", "C:/x.glsl"},
      {"C:\\demo\\main.glsl", "x.glsl", "C:/demo/x.glsl"},
      {"C:/main.glsl", "x.glsl", "C:/x.glsl"},
      {"/main.glsl", "x.glsl", "/x.glsl"},
      {"data/main.glsl", "", "data/"},
  };
  for (const path_case& c : cases)
    EXPECT_EQ(include_path(c.top, c.include), c.expected) << c.top << " + " << c.include;
}

// Expands `source` as the resource "data/main.glsl" against `files`,
// recording every name asked for.
std::string expand(const std::string& source, const std::map<std::string, std::string>& files,
                   std::vector<std::string>* asked = nullptr) {
  return expand_includes("data/main.glsl", source, [&](const std::string& name) {
    // Recorded before the lookup, so names that are not in the map are recorded too.
    if (asked) asked->push_back(name);
    const auto it = files.find(name);
    // A missing file is an empty text, as with the real reader.
    return it == files.end() ? std::string() : it->second;
  });
}

struct expansion_case {
  const char* what;
  std::string source;
  std::string expected;
};

TEST(expand_includes, replaces_only_lines_that_start_with_the_keyword) {
  // The keys are resolved names, quotes included, so a row also fails when a name is resolved
  // wrongly.
  const std::map<std::string, std::string> files = {
      {"data/common.glsl", "COMMON"},
      {"data/nl.glsl", "NL\n"},
      {"data/nested.glsl", "#include common.glsl\nN"},
      {"data/\"q.glsl\"", "QUOTED"},
  };
  // An include line is replaced by the text and a line feed of its own, so "NL\n" becomes "NL\n\n"
  // and a missing file leaves an empty line. A last line without a line feed gains one, while an
  // empty source stays empty. A carriage return is trimmed from an include line but kept on the
  // others. The byte \xa0 is not trimmed, so that name is not found. The NUL case needs its length
  // 4.
  const expansion_case cases[] = {
      {"plain include", "a\n#include common.glsl\nb\n", "a\nCOMMON\nb\n"},
      {"blanks around the name and CR", "#include   \t common.glsl \t\r\n", "COMMON\n"},
      {"every isspace byte trimmed", "#include \v\f\tcommon.glsl\f\v\r", "COMMON\n"},
      {"other bytes are part of the name", "#include common.glsl\xa0\n", "\n"},
      {"leading blank", " #include common.glsl\n", " #include common.glsl\n"},
      {"tab after the word", "#include\tcommon.glsl\n", "#include\tcommon.glsl\n"},
      {"other case", "#Include common.glsl\n", "#Include common.glsl\n"},
      {"no blank", "#includecommon.glsl\n", "#includecommon.glsl\n"},
      {"quotes belong to the name", "#include \"q.glsl\"\n", "QUOTED\n"},
      {"angle brackets belong to the name", "#include <common.glsl>\n", "\n"},
      {"included include lines stay", "#include nested.glsl\n", "#include common.glsl\nN\n"},
      {"included text with its own line feed", "#include nl.glsl\nx", "NL\n\nx\n"},
      {"missing include leaves an empty line", "a\n#include none.glsl\nb", "a\n\nb\n"},
      {"last line without line feed", "a\nb", "a\nb\n"},
      {"carriage returns kept", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"empty lines kept", "\n\na\n\n", "\n\na\n\n"},
      {"empty source", "", ""},
      {"NUL bytes kept", std::string("a\0b\n", 4), std::string("a\0b\n", 4)},
      {"keyword alone", "#include \n", "\n"},
  };
  for (const expansion_case& c : cases) EXPECT_EQ(expand(c.source, files), c.expected) << c.what;
}

TEST(expand_includes, asks_for_each_include_once_with_its_resolved_name) {
  std::vector<std::string> asked;
  expand("#include a.glsl\n#include sub\\b.glsl\r\n#include a.glsl\nplain\n", {}, &asked);
  // a.glsl is asked for twice, once for each line that names it: results are not remembered
  // between lines.
  EXPECT_EQ(asked, (std::vector<std::string>{"data/a.glsl", "data/sub/b.glsl", "data/a.glsl"}));
}

class read_with_includes_test : public temp_dir_test {
protected:
  // Left unopened by tests that want loose files.
  demo_filesystem fs;
};

TEST_F(read_with_includes_test, expands_from_the_archive_one_level_deep) {
  // The archive writer takes bytes, not text.
  auto src = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  std::string error;
  ASSERT_TRUE(write_archive("demo.dat",
                            {{"data/fx/main.glsl", src("#version 420\n#include common.glsl\nvoid main(){}")},
                             {"data/fx/common.glsl", src("#include deeper.glsl\nfloat f;\n")},
                             {"data/fx/deeper.glsl", src("never")},
                             {"main.glsl", src("#include common.glsl\n")},
                             {"common.glsl", src("top level")}},
                            error))
      << error;
  write_file("data/fx/main.glsl", "the disk copy is not used");
  CaptureStdout();
  fs.open();
  // The include line inside common.glsl stays as text and deeper.glsl is not read. The empty line
  // before void main comes from the included text ending in a line feed and the include line
  // adding its own.
  EXPECT_EQ(read_with_includes("data/fx/main.glsl", fs),
            "#version 420\n#include deeper.glsl\nfloat f;\n\nvoid main(){}\n");
  // The same name, common.glsl, now leads to the other file, because the top-level name has no
  // directory.
  EXPECT_EQ(read_with_includes("main.glsl", fs), "top level\n");
  EXPECT_EQ(read_with_includes("missing.glsl", fs), "");
  fs.close();
  // Nothing between the banners: a missing name is silent in archive mode, unlike with the loose
  // files of the next test.
  EXPECT_EQ(GetCapturedStdout(), std::string(open_banner_line) + close_banner_line);
}

TEST_F(read_with_includes_test, reports_each_missing_loose_file_and_goes_on) {
  write_file("data/main.glsl", "a\n#include gone.glsl\n#include there.glsl\nb");
  write_file("data/there.glsl", "T");
  CaptureStdout();
  EXPECT_EQ(read_with_includes("data/main.glsl", fs), "a\n\nT\nb\n");
  EXPECT_EQ(read_with_includes("data/none.glsl", fs), "");
  // Resolved names are printed, in the order of the reads, and a missing top-level file is
  // reported like a missing include.
  EXPECT_EQ(GetCapturedStdout(),
            "ERROR(FILE_NOT_FOUND):data/gone.glsl\nERROR(FILE_NOT_FOUND):data/none.glsl\n");
}

// An include repeated many times (or an entry that inflates a thousandfold)
// must not grow a text until memory runs out: at the bound the text is
// given up like a missing resource, with a line naming it.
TEST(expand_includes, refuses_a_text_that_reaches_the_size_bound) {
  // 67108864 bytes, or 64 MiB, the first size that is refused.
  const std::size_t bound = max_expanded_text_size;
  struct size_case {
    const char* what;
    std::string source;
    // The line feed added after the include counts as well: bound - 2 gives a text of bound - 1
    // and is kept, bound - 1 gives exactly the bound and is refused.
    std::size_t included;  // size of every included text
    bool kept;
  } cases[] = {
      {"one byte under the bound", "#include a\n", bound - 2, true},
      {"exactly at the bound", "#include a\n", bound - 1, false},
      {"a small include repeated past it",
       [] {
         std::string lines;
         // Each line adds 1048577 bytes with its line feed, so 64 of them already make 67108928
         // and pass the bound.
         for (int i = 0; i < 65; ++i) lines += "#include a\n";
         return lines;
       }(),
       std::size_t(1) << 20, false},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string piece(c.included, 'x');
    source_map origins;
    CaptureStdout();
    const std::string text = expand_includes(
        "data/top.glsl", c.source, [&](const std::string&) { return piece; }, origins);
    const std::string out = GetCapturedStdout();
    if (c.kept) {
      EXPECT_EQ(text.size(), c.included + 1);
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(text, "");
      // The map is emptied together with the text, so the two still agree on the number of lines.
      EXPECT_EQ(origins.line_count(), 0u);
      EXPECT_EQ(out, "ERROR: data/top.glsl with its includes reaches 67108864 bytes; a text must "
                     "stay smaller than 64 MiB\n");
    }
  }
}

TEST_F(read_with_includes_test, an_archive_entry_included_past_the_bound_gives_an_empty_text) {
  auto src = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  std::string main_text;
  // 80 includes of 1 MiB, about 84 million bytes expanded, from an archive whose entry of blanks
  // packs very small.
  for (int i = 0; i < 80; ++i) main_text += "#include zeros.glsl\n";
  std::string error;
  ASSERT_TRUE(write_archive("demo.dat",
                            {{"data/main.glsl", src(main_text)},
                             {"data/zeros.glsl", std::vector<std::uint8_t>(1 << 20, ' ')}},
                            error))
      << error;
  CaptureStdout();
  fs.open();
  EXPECT_EQ(read_with_includes("data/main.glsl", fs), "");
  fs.close();
  const std::string out = GetCapturedStdout();
  // The line names the top-level text, not the include that was repeated.
  EXPECT_NE(out.find("ERROR: data/main.glsl with its includes reaches"), std::string::npos) << out;
}

}  // namespace

// Each line of the expanded text leads back to the file and line it came
// from; the line end added after an included text only counts as a line of
// its own when that text ended in one.
TEST(include_origins, every_expanded_line_maps_to_the_line_the_author_wrote) {
  struct origin_case {
    const char* name;
    const char* source;
    std::map<std::string, std::string> files;
    std::vector<std::pair<std::string, int>> expected;
  };
  const std::vector<origin_case> cases = {
      {"no includes", "a\nb\nc", {}, {{"fx/top.fs", 1}, {"fx/top.fs", 2}, {"fx/top.fs", 3}}},
      {"include ending in a line feed",
       "a\n#include inc.glsl\nb\n",
       {{"fx/inc.glsl", "x\ny\n"}},
       {{"fx/top.fs", 1}, {"fx/inc.glsl", 1}, {"fx/inc.glsl", 2}, {"fx/top.fs", 2}, {"fx/top.fs", 3}}},
      {"include without a final line feed",
       "#include inc.glsl\nb",
       {{"fx/inc.glsl", "x\ny"}},
       {{"fx/inc.glsl", 1}, {"fx/inc.glsl", 2}, {"fx/top.fs", 2}}},
      {"missing include", "a\n#include gone.glsl\nb", {}, {{"fx/top.fs", 1}, {"fx/top.fs", 2}, {"fx/top.fs", 3}}},
      {"include of an empty line", "#include nl.glsl\nb", {{"fx/nl.glsl", "\n"}}, {{"fx/nl.glsl", 1}, {"fx/top.fs", 1}, {"fx/top.fs", 2}}},
  };
  for (const origin_case& c : cases) {
    SCOPED_TRACE(c.name);
    source_map origins;
    const std::string expanded = expand_includes(
        "fx/top.fs", c.source,
        [&c](const std::string& name) {
          const auto found = c.files.find(name);
          return found == c.files.end() ? std::string() : found->second;
        },
        origins);
    // Each expanded line ends in a line feed, so counting them counts the lines.
    const auto lines = static_cast<std::size_t>(std::count(expanded.begin(), expanded.end(), '\n'));
    // Both sizes are fatal checks, because the loop below indexes the expected list by line.
    ASSERT_EQ(origins.line_count(), lines);
    ASSERT_EQ(c.expected.size(), lines);
    for (std::size_t i = 0; i < lines; ++i) {
      // Lines are counted from 1, as compilers report them, hence i + 1.
      const source_location where = origins.locate(static_cast<std::int64_t>(i + 1));
      EXPECT_EQ(where.file, c.expected[i].first) << "line " << i + 1;
      EXPECT_EQ(where.line, c.expected[i].second) << "line " << i + 1;
    }
    EXPECT_EQ(origins.locate(0).line, 0);
    EXPECT_EQ(origins.locate(static_cast<std::int64_t>(lines) + 1).file, "");
  }
}
