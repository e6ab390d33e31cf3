// libFuzzer target: demo_filesystem::open on arbitrary bytes as "demo.dat".
// Whatever the bytes, open must not crash, read out of bounds or leak, and
// a loaded archive must serve each entry with exactly its stored size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources/archive_entry.h"
#include "resources/demo_filesystem.h"
#include "resources/resource_reader.h"

namespace {

std::filesystem::path work_dir;

void remove_work_dir() {
  std::error_code ec;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  std::filesystem::remove_all(work_dir, ec);
}

}  // namespace

// "demo.dat" is always read from the working directory: fuzz in a private one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-fuzz-XXXXXX").string();
  if (!mkdtemp(&pattern[0])) std::abort();
  work_dir = pattern;
  std::filesystem::current_path(work_dir);
  std::atexit(remove_work_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen("demo.dat", "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  demo_filesystem fs;
  fs.open();
  if (fs.state() == state_archive) {
    for (std::size_t i = 0; i < fs.entry_count(); ++i) {
      const archive_entry* e = fs.entry_at(i);
      const archive_entry* found = fs.find_entry(e->name);
      if (!found || found > e) std::abort();  // the first of equal names wins
      if (found == e && read_resource(fs, e->name).size() != e->uncompressed_size) std::abort();
    }
  } else if (fs.entry_count() != 0) {
    std::abort();
  }
  fs.close();
  return 0;
}
