// Reading loose files: exact bytes, the not-found line, and what is refused.
#include <gtest/gtest.h>

#include "resources/demo_filesystem.h"
#include "resources/resource_reader.h"
#include "resources_test_support.h"

using namespace resources_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Opens the file system while the fresh directory is still empty. With no demo.dat there it must
// choose loose files, and files that a test writes later must still be found.
class loose_reader_test : public temp_dir_test {
protected:
  void SetUp() override {
    // The base must run first, because open() has to see the temporary directory as the working
    // directory.
    temp_dir_test::SetUp();
    CaptureStdout();
    fs.open();
    GetCapturedStdout();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on in the wrong
    // state.
    ASSERT_EQ(fs.state(), state_loose_files);
  }
  demo_filesystem fs;
};

TEST_F(loose_reader_test, returns_the_bytes_unchanged) {
  const std::string content("line\r\n\0mid\xff\x80\n", 12);
  write_file("data/sub/file.bin", content);
  CaptureStdout();
  const std::vector<std::uint8_t> bytes = read_resource(fs, "data/sub/file.bin");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
  EXPECT_EQ(read_text(fs, "data/sub/file.bin"), content);
  EXPECT_EQ(read_text(fs, "./data/sub/../sub/file.bin"), content) << "the name goes to the OS";
  EXPECT_EQ(read_text(fs, (dir / "data/sub/file.bin").string()), content);
  write_file("empty", "");
  EXPECT_TRUE(read_resource(fs, "empty").empty());
  // Covers all the reads above. An empty file and a missing one both give an empty result; only
  // the silence here tells them apart.
  EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(loose_reader_test, anything_but_a_readable_regular_file_is_not_found) {
  std::filesystem::create_directories("data/folder");
  // A missing file, two folders and an empty name all give the same line; for the empty name
  // nothing follows the colon.
  for (const std::string& name : {std::string("data/missing.glsl"), std::string("data/folder"),
                                  std::string("data"), std::string("")}) {
    CaptureStdout();
    EXPECT_TRUE(read_resource(fs, name).empty());
    EXPECT_EQ(GetCapturedStdout(), "ERROR(FILE_NOT_FOUND):" + name + "\n");
  }
}

TEST_F(loose_reader_test, a_file_of_two_gibibytes_is_refused_with_its_name) {
  std::filesystem::path big = "huge.bin";
  write_file(big, "");
  std::error_code ec;
  // 2^31 = 2147483648 is the smallest size refused, one more than a signed 32-bit number can hold.
  // The cast makes the shift 64 bits wide.
  std::filesystem::resize_file(big, std::uint64_t(1) << 31, ec);  // sparse: costs no space
  // A file system that cannot make such a file says nothing about the reader, so the test is
  // skipped, not failed.
  if (ec) GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
  CaptureStdout();
  EXPECT_TRUE(read_resource(fs, "huge.bin").empty());
  EXPECT_EQ(GetCapturedStdout(),
            "ERROR: huge.bin is too large to read (2147483648 bytes; resources must be smaller "
            "than 2 GiB)\n");
}

}  // namespace
