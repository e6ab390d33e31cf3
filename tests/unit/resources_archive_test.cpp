// Opening and closing the demo archive, lookups in archive mode, and every
// kind of damage the reader must refuse.
#include <gtest/gtest.h>

#include "resources/archive_entry.h"
#include "resources/archive_writer.h"
#include "resources/demo_filesystem.h"
#include "resources/resource_reader.h"
#include "resources_test_support.h"

using namespace resources_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Gives each test its own unopened filesystem on top of the temporary folder. Tests that try
// several archives in a loop construct a new demo_filesystem per archive instead, so no state
// carries over.
class archive_test : public temp_dir_test {
protected:
  // Opens the filesystem and returns what `open` printed.
  std::string open_fs() {
    // Captures do not nest in GoogleTest, so a test must not call this while a capture of its own
    // is running.
    CaptureStdout();
    fs.open();
    return GetCapturedStdout();
  }
  std::string read(const std::string& name) { return read_text(fs, name); }
  demo_filesystem fs;
};

// The length is given because the content holds NUL bytes; without it the string would end before
// its first byte.
const std::string binary_content("\x00\x01\xff\r\n\x00zz", 8);

TEST_F(archive_test, serves_every_entry_by_its_exact_name_and_prints_the_banners) {
  // 199 bytes is the longest name that fits the 200-byte name field together with its NUL.
  const std::string name199(199, 'n');
  // With -1 as the count the header states the real number of entries, as the 6 below confirms.
  // Two entries share a name, and bytes after the data area are no damage.
  write_file("demo.dat", raw_archive({sound_entry("data/demo.json", "{ }\n"),
                                      sound_entry("data/a.glsl", "first"),
                                      sound_entry("bin.raw", binary_content),
                                      sound_entry("data/a.glsl", "second"),
                                      sound_entry(name199, "long"),
                                      sound_entry("empty.txt", "")},
                                     -1, "trailing bytes after the data area"));
  // Both disk files differ from what the archive holds, so a lookup that fell through to the disk
  // would show in the text it returns.
  write_file("data/only_on_disk.txt", "disk");
  write_file("data/demo.json", "the disk copy");

  EXPECT_EQ(fs.state(), state_unopened);
  EXPECT_EQ(open_fs(), open_banner_line);
  ASSERT_EQ(fs.state(), state_archive);
  ASSERT_EQ(fs.entry_count(), 6u);

  // One capture spans the hits and the misses, so an error line for an unknown name would fail the
  // check at its end.
  CaptureStdout();
  EXPECT_EQ(read("data/demo.json"), "{ }\n");
  EXPECT_EQ(read("bin.raw"), binary_content);
  EXPECT_EQ(read_resource(fs, "bin.raw").size(), 8u);
  EXPECT_EQ(read("data/a.glsl"), "first") << "the earlier of two equal names wins";
  EXPECT_EQ(read(name199), "long");
  EXPECT_EQ(read("empty.txt"), "");
  EXPECT_TRUE(read_resource(fs, "empty.txt").empty());
  // Names are compared byte for byte: no ./ is stripped, no backslash turned, no case folded and
  // no blank trimmed. A name that is not in the archive reads as an empty text, even when that
  // file is on the disk.
  for (const char* other : {"./data/a.glsl", "data\\a.glsl", "Data/a.glsl", "data/a.glsl ",
                            "data/only_on_disk.txt", ""})
    EXPECT_EQ(read(other), "") << other;
  EXPECT_EQ(GetCapturedStdout(), "") << "archive mode never prints or reads the disk";

  CaptureStdout();
  EXPECT_TRUE(fs.close());
  EXPECT_EQ(GetCapturedStdout(), close_banner_line);
  EXPECT_EQ(fs.state(), state_archive) << "close leaves the mode as it was";
  // Closing drops the entries while the state stays state_archive, so the state alone does not
  // tell that entries can still be found.
  EXPECT_EQ(fs.find_entry("data/demo.json"), nullptr);
}

TEST_F(archive_test, an_archive_from_write_archive_reads_back) {
  std::vector<archive_source> sources;
  std::string big;
  // 7919 leaves 15 when divided by 26, so each letter is 15 places after the one before: a, p, e,
  // t and so on through all 26. The largest product, 99999 * 7919, is about 792 million and fits
  // an int.
  for (int i = 0; i < 100000; ++i) big += char('a' + (i * 7919) % 26);
  sources.push_back({"data/big.txt", {big.begin(), big.end()}});
  sources.push_back({"data/empty", {}});
  sources.push_back({std::string(199, 'x'), {'!'}});
  std::string error;
  ASSERT_TRUE(write_archive("demo.dat", sources, error)) << error;
  EXPECT_EQ(open_fs(), open_banner_line);
  ASSERT_EQ(fs.state(), state_archive);
  EXPECT_EQ(read("data/big.txt"), big);
  EXPECT_EQ(read("data/empty"), "");
  EXPECT_EQ(read(std::string(199, 'x')), "!");
}

TEST_F(archive_test, write_archive_refuses_long_names_and_leaves_no_file) {
  std::string error;
  // 200 bytes would fill the name field and leave no room for its NUL.
  EXPECT_FALSE(write_archive("demo.dat", {{std::string(200, 'x'), {'a'}}}, error));
  EXPECT_NE(error.find("200 bytes"), std::string::npos) << error;
  // The length 3 keeps the NUL inside the name. Stored, such a name would end at that NUL and read
  // back as "a".
  EXPECT_FALSE(write_archive("demo.dat", {{std::string("a\0b", 3), {'a'}}}, error));
  // Neither refusal may leave a started demo.dat behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // A failure to create the file is reported through the same error string, with the path in it.
  EXPECT_FALSE(write_archive("no/such/folder/demo.dat", {{"a", {'a'}}}, error));
  EXPECT_NE(error.find("no/such/folder/demo.dat"), std::string::npos) << error;
}

TEST_F(archive_test, without_demo_dat_loose_files_are_served_silently) {
  write_file("data/x.txt", "loose");
  // A missing demo.dat is a normal way to run: open prints its banner and no error.
  EXPECT_EQ(open_fs(), open_banner_line);
  EXPECT_EQ(fs.state(), state_loose_files);
  EXPECT_EQ(read("data/x.txt"), "loose");
  CaptureStdout();
  fs.close();
  EXPECT_EQ(GetCapturedStdout(), close_banner_line);
  EXPECT_EQ(fs.state(), state_loose_files);
}

TEST_F(archive_test, a_folder_named_demo_dat_counts_as_missing) {
  std::filesystem::create_directory("demo.dat");
  EXPECT_EQ(open_fs(), open_banner_line);
  EXPECT_EQ(fs.state(), state_loose_files);
}

TEST_F(archive_test, reads_before_open_use_loose_files) {
  // The state is still state_unopened here, and reads go to the disk as they do in loose file
  // mode.
  write_file("x.txt", "loose");
  EXPECT_EQ(read("x.txt"), "loose");
}

TEST_F(archive_test, an_archive_without_entries_selects_loose_files_silently) {
  // A count of 0 settles the matter: the bytes after the header are not judged, and the result is
  // the same silent fallback as without an archive.
  write_file("demo.dat", raw_archive({}, 0, "whatever follows"));
  write_file("x.txt", "loose");
  EXPECT_EQ(open_fs(), open_banner_line);
  EXPECT_EQ(fs.state(), state_loose_files);
  EXPECT_EQ(read("x.txt"), "loose");
}

TEST_F(archive_test, a_wrong_magic_is_reported_once_and_loose_files_are_served) {
  // A wrong magic has its own message with an empty line before it, unlike the damage lines
  // further down, which follow the banner directly.
  const std::string expected =
      std::string(open_banner_line) + "\nERROR: demo.dat doesn't look valid!\n";
  // The lengths keep the NUL bytes of the count. The empty file and the three-byte one are too
  // short for a magic and are reported the same way. The last is a sound archive with just its
  // fourth byte changed, so its one entry must not be served.
  for (const std::string& content :
       {std::string("KSR2\x01\0\0\0", 8), std::string("ksr3\0\0\0\0", 8), std::string(""),
        std::string("KSR"), raw_archive({sound_entry("x.txt", "packed")}).replace(3, 1, "4")}) {
    demo_filesystem other;
    write_file("demo.dat", content);
    write_file("x.txt", "loose");
    CaptureStdout();
    other.open();
    EXPECT_EQ(GetCapturedStdout(), expected) << testing::PrintToString(content);
    EXPECT_EQ(other.state(), state_loose_files);
    // A second capture shows that the error is printed by open and not again by a read.
    CaptureStdout();
    EXPECT_EQ(read_text(other, "x.txt"), "loose");
    EXPECT_EQ(GetCapturedStdout(), "");
  }
}

struct damage_case {
  const char* what;
  std::string archive;
  const char* problem;  // must appear in the printed line
};

// Works on its own copy and leaves the data bytes alone, so the table can claim sizes that the
// stream does not have.
raw_entry with_sizes(raw_entry e, std::uint32_t usize, std::uint32_t csize) {
  e.uncompressed_size = usize;
  e.compressed_size = csize;
  return e;
}

std::vector<damage_case> damage_cases() {
  const raw_entry good = sound_entry("data/good.txt", "good content, good content");
  // 1004 bytes of content, the number the size cases below move around: 1005 claims one too many,
  // 1003 one too few.
  const raw_entry text = sound_entry("data/bad.txt", std::string(1000, 'q') + "tail");
  raw_entry no_nul = good;
  // 200 characters fill the whole field, so no byte is left for the NUL.
  no_nul.name_field = std::string(200, 'N');
  raw_entry garbage = text;
  // The replacement has the old length, so the table and the data area still agree and the fault
  // shows up when the data is inflated.
  garbage.data = std::string(garbage.data.size(), '\x5a');
  const std::string one = raw_archive({good});
  // The header case converts from a C string, which ends at its first NUL, so that file has 5
  // bytes: the magic and one byte of the count. In the cut stream, data and compressed size both
  // shrink by 4, so the table still fits the file; what is gone is the four-byte checksum that
  // ends a zlib stream.
  return {
      {"header cut after the magic", "KSR3\x01\0", "the file ends inside the header"},
      {"count far beyond the file", raw_archive({good}, 0xffffffff),
       "a table of 4294967295 entries needs"},
      {"count one too high", raw_archive({good}, 2), "a table of 2 entries needs"},
      {"name field without NUL", raw_archive({good, no_nul}),
       "the name field of entry 1 has no NUL"},
      {"data area cut short", one.substr(0, one.size() - 3),
       "the data of entry 0 \"data/good.txt\" ends at byte"},
      {"compressed size past the file", raw_archive({with_sizes(text, 1004, 0x7fffffff)}),
       "the data of entry 0 \"data/bad.txt\" ends at byte"},
      {"uncompressed size no stream can reach",
       raw_archive({good, with_sizes(text, 0xfffffff0, text.compressed_size)}),
       "entry 1 \"data/bad.txt\" claims 4294967280 bytes"},
      {"stored size without data", raw_archive({with_sizes(text, 5, 0)}),
       "claims 5 bytes from 0 compressed bytes"},
      {"data that is no zlib stream", raw_archive({good, garbage}),
       "entry 1 \"data/bad.txt\" does not inflate"},
      {"stream cut inside the data area",
       raw_archive({with_sizes([&] { raw_entry e = text; e.data.resize(e.data.size() - 4); return e; }(),
                               1004, text.compressed_size - 4)}),
       "entry 0 \"data/bad.txt\" does not inflate"},
      {"stored size larger than the stream gives", raw_archive({good, with_sizes(text, 1005, text.compressed_size)}),
       "entry 1 \"data/bad.txt\" inflates to 1004 bytes, not its stored 1005"},
      {"stored size smaller than the stream gives", raw_archive({with_sizes(text, 1003, text.compressed_size)}),
       "entry 0 \"data/bad.txt\" inflates to more than its stored 1003 bytes"},
      {"empty size but a stream with content", raw_archive({with_sizes(text, 0, text.compressed_size)}),
       "entry 0 \"data/bad.txt\" inflates to more than its stored 0 bytes"},
  };
}

TEST_F(archive_test, every_kind_of_damage_is_reported_in_one_line_and_loose_files_are_served) {
  // The sound entry in several of the archives has this same name but another content, so reading
  // "from disk" proves that nothing of a damaged archive is served.
  write_file("data/good.txt", "from disk");
  for (const damage_case& c : damage_cases()) {
    SCOPED_TRACE(c.what);
    write_file("demo.dat", c.archive);
    demo_filesystem damaged;
    CaptureStdout();
    // Damage is not a failure of open: it returns true and the program goes on with loose files.
    EXPECT_TRUE(damaged.open());
    const std::string out = GetCapturedStdout();
    const std::string prefix = std::string(open_banner_line) + "ERROR: demo.dat is damaged: ";
    ASSERT_EQ(out.compare(0, prefix.size(), prefix), 0) << out;
    EXPECT_NE(out.find(c.problem), std::string::npos) << out;
    // One line feed ends the banner and one ends the error line, so the report is a single line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(damaged.state(), state_loose_files);
    // Entries read before the damage was found are dropped too.
    EXPECT_EQ(damaged.entry_count(), 0u);
    CaptureStdout();
    EXPECT_EQ(read_text(damaged, "data/good.txt"), "from disk");
    damaged.close();
    // The capture also covers the read before close, which must print nothing.
    EXPECT_EQ(GetCapturedStdout(), close_banner_line);
  }
}

// Deflate's own limit is 1032 bytes out per byte in: a stored size at that
// ratio is possible and goes to the stream to decide, one byte more is not.
// A stream of zeros comes close to the ratio and reads back whole.
TEST_F(archive_test, the_inflation_bound_holds_at_its_edge) {
  // 16 MiB, that is 16777216 bytes, the size the first edge below expects the stream to give.
  const std::string zeros(16u << 20, '\0');
  const raw_entry packed = sound_entry("zeros", zeros);
  const std::uint32_t csize = packed.compressed_size;
  write_file("demo.dat", raw_archive({packed}));
  EXPECT_EQ(open_fs(), open_banner_line);
  ASSERT_EQ(fs.state(), state_archive);
  EXPECT_EQ(read("zeros"), zeros);
  // The archive is closed before demo.dat is written again for the edges.
  fs.close();

  // If csize were 16300, the first edge would claim 16821600 bytes: that passes the check on the
  // ratio, and the stream then proves it wrong. The second would claim 16821601 and be refused on
  // the sizes alone.
  const struct {
    std::uint32_t usize;
    std::string problem;
  } edges[] = {
      {csize * 1032, "inflates to 16777216 bytes, not its stored " + std::to_string(csize * 1032)},
      {csize * 1032 + 1, "claims " + std::to_string(csize * 1032 + 1) + " bytes from " +
                             std::to_string(csize) + " compressed bytes"},
  };
  for (const auto& edge : edges) {
    SCOPED_TRACE(edge.usize);
    write_file("demo.dat", raw_archive({with_sizes(packed, edge.usize, csize)}));
    demo_filesystem other;
    CaptureStdout();
    other.open();
    const std::string out = GetCapturedStdout();
    EXPECT_NE(out.find(edge.problem), std::string::npos) << out;
    EXPECT_EQ(other.state(), state_loose_files);
  }
}

// Every entry within deflate's ratio, yet all together more than an archive
// may hold: refused from the table, before anything is inflated.
TEST_F(archive_test, entries_that_inflate_past_the_archive_bound_in_all_are_damage) {
  // Compressed once; the loop copies the packed entry and changes its name.
  const raw_entry zeros = sound_entry("z", std::string(16u << 20, '\0'));
  std::vector<raw_entry> entries;
  // 64 entries of 16777216 bytes make exactly 1073741824, the bound, so the 65th is the one that
  // passes it: 1090519040 in all.
  for (int i = 0; i < 65; ++i) {
    raw_entry e = zeros;
    e.name_field = "z" + std::to_string(i);
    entries.push_back(e);
  }
  write_file("demo.dat", raw_archive(entries));
  const std::string out = open_fs();
  EXPECT_NE(out.find("ERROR: demo.dat is damaged: its entries inflate to 1090519040 bytes in all, "
                     "more than the 1073741824 an archive may hold"),
            std::string::npos)
      << out;
  EXPECT_EQ(fs.state(), state_loose_files);
}

TEST_F(archive_test, an_entry_that_stores_nothing_needs_no_stream) {
  // Just the name is set, and the entry reads as empty. The damage table has the counterpart: 5
  // bytes claimed from 0 compressed ones are refused.
  raw_entry empty;
  empty.name_field = "empty";
  write_file("demo.dat", raw_archive({empty, sound_entry("x", "y")}));
  EXPECT_EQ(open_fs(), open_banner_line);
  ASSERT_EQ(fs.state(), state_archive);
  EXPECT_EQ(read("empty"), "");
  EXPECT_EQ(read("x"), "y");
}

TEST_F(archive_test, control_bytes_in_a_damaged_name_stay_inside_the_line) {
  raw_entry e = sound_entry("bad\nname\"", "content");
  // One byte too many makes the entry damaged, which gets its name printed.
  e.uncompressed_size += 1;
  write_file("demo.dat", raw_archive({e}));
  const std::string out = open_fs();
  // The line feed and the quote come out as \x0a and \x22, so a name can neither start a new line
  // nor seem to end before its closing quote.
  EXPECT_NE(out.find("entry 0 \"bad\\x0aname\\x22\""), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

}  // namespace
