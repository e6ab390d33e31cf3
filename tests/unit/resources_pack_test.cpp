// kestrune-pack end to end: the real binary against archives from itself,
// from the tests' own writer, and damaged ones.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "resources/demo_filesystem.h"
#include "resources/resource_reader.h"
#include "resources_test_support.h"

using namespace resources_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Carries one finished run of the tool from pack() to the checks, with both output streams held as
// whole byte strings.
struct run_result {
  // Stays -1 when the shell started by std::system did not exit normally. Real exit statuses lie
  // between 0 and 255, so the two cannot be confused.
  int status = -1;
  std::string out;
  std::string err;
};

// Makes one shell word of s. Inside single quotes the shell takes each character literally, so
// only a quote needs work: it closes the string, adds an escaped quote and opens the string again.
// For example it's becomes 'it'\''s', and an empty string becomes '', which still arrives as an
// argument.
std::string quoted_arg(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class pack_test : public temp_dir_test {
protected:
  // Runs the tool through the shell and waits for it. Relative paths in args resolve against dir,
  // because the fixture made it the working directory. The two streams go to separate files so
  // that a test can check each alone.
  run_result pack(const std::vector<std::string>& args) {
    std::string cmd = quoted_arg(KESTRUNE_BINARY_DIR "/kestrune-pack");
    for (const std::string& a : args) cmd += " " + quoted_arg(a);
    cmd += " >" + quoted_arg((dir / "run.out").string()) + " 2>" +
           quoted_arg((dir / "run.err").string());
    run_result r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(dir / "run.out");
    r.err = read_file(dir / "run.err");
    // Both files must go before the test continues: a test that counts the regular files in dir
    // would otherwise count them too.
    std::filesystem::remove(dir / "run.out");
    std::filesystem::remove(dir / "run.err");
    return r;
  }
  // Exactly one line on standard error that mentions `fragment`.
  static void expect_one_error_line(const run_result& r, const std::string& fragment) {
    EXPECT_NE(r.status, 0);
    // Line ends are counted, not lines, so a message without its final line end gives 0 and fails
    // as well.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(fragment), std::string::npos) << r.err;
  }
};

// The length is given because the first byte is NUL; without it the string would end there and be
// empty. The CR LF pair would show a text-mode read or write on platforms that translate line
// ends.
const std::string binary("\0\x01\x02\xff\r\n", 6);

TEST_F(pack_test, create_list_verify_extract_round_trip_through_the_reader) {
  write_file("src/data/demo.json", "{\"configuration\": {}}\n");
  write_file("src/data/fx/a.glsl", std::string(5000, 'a'));
  write_file("src/data/B.bin", binary);
  write_file("src/empty", "");
  // 199 bytes is the longest name that fits the 200-byte field with a NUL after it; another test
  // has 200 bytes refused.
  write_file("src/" + std::string(199, 'n'), "long name");

  run_result r = pack({"create", "demo.dat", "src"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto size = std::filesystem::file_size("demo.dat");
  // The bytes in are the sum of the five contents: 22 + 5000 + 6 + 0 + 9 = 5037.
  EXPECT_EQ(r.out, "demo.dat: 5 entries, 5037 bytes in, " + std::to_string(size) + " bytes out\n");

  r = pack({"list", "demo.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  // Takes the text before the first tab of each line, then jumps past that line's end. The loop
  // ends when no tab follows start.
  for (std::size_t start = 0, tab; (tab = r.out.find('\t', start)) != std::string::npos;
       start = r.out.find('\n', tab) + 1)
    names.push_back(r.out.substr(start, tab - start));
  // Byte order puts data/B.bin before data/demo.json, since 'B' is 0x42 and 'd' is 0x64.
  EXPECT_EQ(names, (std::vector<std::string>{"data/B.bin", "data/demo.json", "data/fx/a.glsl",
                                             "empty", std::string(199, 'n')}))
      << "sorted byte-wise, '/' separated";
  // The fragment stops before the compressed size, which depends on how zlib packs the content.
  EXPECT_NE(r.out.find("data/fx/a.glsl\t5000\t"), std::string::npos) << r.out;

  r = pack({"verify", "demo.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "demo.dat: 5 entries, all sound\n");

  // The loose originals lie under src/, so names such as data/B.bin can only be found through the
  // archive, not as files in the working directory.
  demo_filesystem fs;
  CaptureStdout();
  fs.open();
  EXPECT_EQ(fs.state(), state_archive);
  EXPECT_EQ(read_text(fs, "data/B.bin"), binary);
  EXPECT_EQ(read_text(fs, "data/fx/a.glsl"), std::string(5000, 'a'));
  EXPECT_EQ(read_text(fs, std::string(199, 'n')), "long name");
  fs.close();
  GetCapturedStdout();

  r = pack({"extract", "demo.dat", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"data/demo.json", "data/fx/a.glsl", "data/B.bin", "empty"})
    EXPECT_EQ(read_file(dir / "out" / name), read_file(dir / "src" / name)) << name;
}

TEST_F(pack_test, reads_and_extracts_an_archive_from_another_writer) {
  raw_entry odd = sound_entry("dup", "first");
  // A non-zero reserved field must not make any of the three commands fail.
  odd.reserved = 0xdeadbeef;
  // The table is also unsorted, holds the name "dup" twice and is followed by bytes that belong to
  // no entry. The count of -1 makes the header state the real four.
  write_file("other.dat", raw_archive({sound_entry("a/b/c.txt", "abc"), odd,
                                       sound_entry("dup", "second"), sound_entry("bin", binary)},
                                      -1, "trailing"));
  run_result r = pack({"list", "other.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The listed size is the record's, as that writer stored it.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "a/b/c.txt\t3\t" + std::to_string(sound_entry("a/b/c.txt", "abc").compressed_size));
  EXPECT_EQ(pack({"verify", "other.dat"}).status, 0);
  r = pack({"extract", "other.dat", "x"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file("x/a/b/c.txt"), "abc");
  EXPECT_EQ(read_file("x/dup"), "first") << "the first of two names, as the player reads it";
  EXPECT_EQ(read_file("x/bin"), binary);
}

TEST_F(pack_test, create_refuses_a_long_name_and_keeps_the_old_archive) {
  write_file("demo.dat", "old archive");
  write_file("src/ok.txt", "ok");
  // One byte over the limit: the name would fill the field and leave no room for a NUL.
  write_file("src/" + std::string(200, 'L'), "too long");
  const run_result r = pack({"create", "demo.dat", "src"});
  expect_one_error_line(r, std::string(200, 'L'));
  EXPECT_EQ(read_file("demo.dat"), "old archive");
  std::size_t files = 0;
  // The iterator does not descend into src, and src itself is no regular file, so demo.dat alone
  // makes up the expected 1.
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(pack_test, create_leaves_out_the_archive_it_writes) {
  write_file("src/a.txt", "a");
  // The first run creates the archive inside its own source folder. The second finds it there
  // already, and would pack it as another entry if it were not left out.
  ASSERT_EQ(pack({"create", "src/demo.dat", "src"}).status, 0);
  ASSERT_EQ(pack({"create", "src/demo.dat", "src"}).status, 0);
  // One entry: its record's compressed size is the data after the table.
  const std::uint64_t stored = read_file("src/demo.dat").size() - 8 - 212;
  EXPECT_EQ(pack({"list", "src/demo.dat"}).out, "a.txt\t1\t" + std::to_string(stored) + "\n");
}

TEST_F(pack_test, extract_refuses_names_that_leave_the_folder) {
  // These climb out at once, climb out after going down, start at the root, use backslashes as
  // separators, and name a drive. The fourth is refused although a\..\b would end up inside the
  // folder.
  for (const char* name : {"../evil.txt", "a/../../evil.txt", "/abs.txt", "a\\..\\b", "C:/x"}) {
    // The harmless entry comes first, so a missing out folder shows that the names are checked
    // before anything is written.
    write_file("bad.dat", raw_archive({sound_entry("fine.txt", "f"), sound_entry(name, "e")}));
    const run_result r = pack({"extract", "bad.dat", "out/inner"});
    expect_one_error_line(r, name[0] == '/' || name[0] == 'C' ? "absolute" : "..");
    EXPECT_FALSE(std::filesystem::exists("out")) << name << ": nothing is written";
  }
  write_file("ok.dat", raw_archive({sound_entry("a..b.txt", "dots in a name are fine")}));
  EXPECT_EQ(pack({"extract", "ok.dat", "out"}).status, 0);
  EXPECT_EQ(read_file("out/a..b.txt"), "dots in a name are fine");
}

TEST_F(pack_test, verify_names_the_first_damage) {
  raw_entry bad = sound_entry("data/bad.txt", "content");
  // The content has 7 bytes, so a recorded size of 6 makes the stream yield one byte too many.
  // Entries count from 0, which makes this one entry 1 in the message.
  bad.uncompressed_size = 6;
  write_file("bad.dat", raw_archive({sound_entry("good", "g"), bad}));
  expect_one_error_line(pack({"verify", "bad.dat"}),
                        "bad.dat is damaged: entry 1 \"data/bad.txt\" inflates to more");
  write_file("magic.dat", "PK\x03\x04 not ours");
  expect_one_error_line(pack({"verify", "magic.dat"}), "not a demo archive");
  // This is a header alone, with a count of 0.
  write_file("empty.dat", raw_archive({}));
  expect_one_error_line(pack({"verify", "empty.dat"}), "no entries");
  // cut.dat is never written, so this is the case of a file that cannot be opened.
  expect_one_error_line(pack({"list", "cut.dat"}), "cannot read cut.dat");
}

TEST_F(pack_test, bad_arguments_give_one_line_and_a_failure) {
  const std::vector<std::vector<std::string>> bad = {
      {}, {"frobnicate"}, {"create", "only-one"}, {"list"}, {"verify", "a", "b"},
      {"extract", "missing.dat", "out"}, {"create", "out.dat", "no-such-folder"},
  };
  for (const auto& args : bad) {
    // The checks sit in a shared helper, so the trace is what tells which argument list failed.
    SCOPED_TRACE(testing::PrintToString(args));
    expect_one_error_line(pack(args), "kestrune-pack: ");
  }
  std::filesystem::create_directory("empty-folder");
  expect_one_error_line(pack({"create", "out.dat", "empty-folder"}), "no files under");
  EXPECT_FALSE(std::filesystem::exists("out.dat"));

  const run_result help = pack({"--help"});
  EXPECT_EQ(help.status, 0);
  // With a start position of 0, rfind can match only at the very beginning, which makes it a
  // prefix test.
  EXPECT_EQ(help.out.rfind("usage: kestrune-pack", 0), 0u) << help.out;
}

}  // namespace
