/*
 * Gives the resource tests a private directory and the bytes to put in it. Archives are built in
 * memory: sound_entry compresses a content and fills in matching sizes, a test may then spoil a
 * field, and raw_archive joins header, table and data without checking them. The working directory
 * belongs to the whole process, so SetUp and TearDown must pair up, and tests that use it cannot
 * run side by side in one process.
 */
#include "resources_test_support.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace resources_test {

const char* const open_banner_line = "----===== DEMO FILE SYSTEM (open)=====----- \n";
const char* const close_banner_line = "----===== DEMO FILE SYSTEM (close)=====----- \n";

void temp_dir_test::SetUp() {
  previous = std::filesystem::current_path();
  std::random_device rd;
  // Two random numbers make it unlikely that test processes running at once share a directory.
  dir = std::filesystem::temp_directory_path() /
        ("kestrune-resources-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

void temp_dir_test::TearDown() {
  // Leave the directory before deleting it, since some platforms refuse to remove a working
  // directory.
  std::filesystem::current_path(previous);
  std::error_code ec;
  // With the error code a failed removal does not throw, so leftovers cannot fail a test.
  std::filesystem::remove_all(dir, ec);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // A bare name such as "demo.dat" has no parent, and creating an empty path would be an error.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string zlib_stream(const std::string& content) {
  // size goes in as the room available, the worst case for this length, and comes back from
  // compress2 as the length used; hence the resize.
  uLongf size = compressBound(uLong(content.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
            reinterpret_cast<const Bytef*>(content.data()), uLong(content.size()), 9);
  out.resize(size);
  return out;
}

raw_entry sound_entry(const std::string& name, const std::string& content) {
  raw_entry e;
  e.name_field = name;
  e.data = zlib_stream(content);
  e.uncompressed_size = std::uint32_t(content.size());
  e.compressed_size = std::uint32_t(e.data.size());
  return e;
}

namespace {
void put_u32(std::string& out, std::uint32_t v) {
  // Lowest byte first on any host: 0xdeadbeef is written as ef be ad de.
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}
}  // namespace

std::string raw_archive(const std::vector<raw_entry>& entries, std::int64_t count,
                        const std::string& trailing) {
  std::string out = "KSR3";
  // An explicit count may disagree with the number of records, which is how a test can build a
  // false header.
  put_u32(out, count < 0 ? std::uint32_t(entries.size()) : std::uint32_t(count));
  for (const raw_entry& e : entries) {
    put_u32(out, e.uncompressed_size);
    put_u32(out, e.compressed_size);
    put_u32(out, e.reserved);
    // A name of 200 bytes or more fills the field and leaves no NUL at its end.
    std::string field = e.name_field.substr(0, 200);
    field.resize(200, '\0');
    out += field;
  }
  // The table holds no offsets, so the data must follow in the order of the records.
  for (const raw_entry& e : entries) out += e.data;
  return out + trailing;
}

}  // namespace resources_test
