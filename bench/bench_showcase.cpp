/*
 * Reads the regular files of the showcase's data folder whole into memory, then writes them as one
 * archive with a single write_archive call.
 */
#include "bench_showcase.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "resources/archive_writer.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

bool pack_showcase(const fs::path& into, std::string& error) {
  const fs::path data = fs::path(KESTRUNE_SOURCE_DIR) / "examples/showcase";
  std::vector<archive_source> entries;
  for (const auto& entry : fs::recursive_directory_iterator(data / "data")) {
    if (!entry.is_regular_file()) continue;
    // Names are relative to the folder above data, with forward slashes:
    // examples/showcase/data/a/b.fs is stored as data/a/b.fs.
    entries.push_back({fs::relative(entry.path(), data).generic_string(), bytes_of(entry.path())});
  }
  return write_archive((into / "demo.dat").string(), entries, error);
}

}  // namespace bench
