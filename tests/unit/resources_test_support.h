#pragma once
// Shared helpers for the resource tests: a private working directory, a
// hand-rolled archive builder able to write damaged archives, and captured
// standard output.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace resources_test {

// Runs each test in a fresh temporary directory that is also the working
// directory, so that "demo.dat" and loose files are the test's own.
class temp_dir_test : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir;

private:
  std::filesystem::path previous;
};

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

// The zlib stream that the archive stores for `content`.
std::string zlib_stream(const std::string& content);

// One table record and its data as they go into the file, unchecked.
struct raw_entry {
  std::string name_field;  // written into the 200-byte field, then NULs
  std::uint32_t uncompressed_size = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t reserved = 0;
  std::string data;  // bytes placed in the data area
};

// An entry whose sizes and data match `content`.
raw_entry sound_entry(const std::string& name, const std::string& content);

// Header with `count` (the number of records unless given), the records,
// their data back to back, then `trailing`.
std::string raw_archive(const std::vector<raw_entry>& entries, std::int64_t count = -1,
                        const std::string& trailing = "");

extern const char* const open_banner_line;
extern const char* const close_banner_line;

}  // namespace resources_test
