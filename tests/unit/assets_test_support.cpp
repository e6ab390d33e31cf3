/*
 * Gives the asset tests a throwaway working directory, files and archives to put there, and a FIFO
 * that catches a blocking open. The scratch directory moves the whole process's working directory,
 * so relative names such as demo.dat land inside it while it exists. The FIFO trap runs a watcher
 * thread that shares two atomic flags with the test's thread.
 */
#include "assets_test_support.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace assets_test {

namespace {
fs::path unique_temp_dir() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    fs::path candidate = fs::temp_directory_path() /
                         ("kestrune-assets-" + std::to_string(stamp) + "-" +
                          std::to_string(counter++));
    // False for a directory that already exists, so the loop tries the next counter value; other
    // failures throw.
    if (fs::create_directory(candidate)) return candidate;
  }
}
}  // namespace

// The old directory must be stored before the body changes it, or the destructor could not go
// back.
scratch_dir::scratch_dir() : dir(unique_temp_dir()), previous(fs::current_path()) {
  fs::current_path(dir);
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  // Leaves the directory before deleting it; the error codes keep the destructor from throwing.
  fs::current_path(previous, ignored);
  fs::remove_all(dir, ignored);
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  // Opened at its end so that tellg gives the size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool write_demo_archive(const std::vector<archive_source>& entries) {
  std::string error;
  return write_archive("demo.dat", entries, error);
}

archive_source entry_from_file(const std::string& name, const fs::path& file) {
  return archive_source{name, read_file(file)};
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::vector<fs::path> files_in(const fs::path& dir, const std::vector<std::string>& extensions) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error code, a directory that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& item : fs::directory_iterator(dir, ec)) {
    if (!item.is_regular_file()) continue;
    std::string ext = item.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
      files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string test_name_for(const fs::path& file) {
  std::string name;
  // Unsigned, because isalnum is undefined for negative values. "a-b.mp3" becomes "a_b_mp3".
  for (unsigned char c : file.filename().string())
    name += std::isalnum(c) ? static_cast<char>(c) : '_';
  return name;
}

fifo_trap::fifo_trap(const std::string& name) : path(name) {
  made = mkfifo(name.c_str(), 0600) == 0;
  if (!made) return;
  watcher = std::thread([this] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!finished && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Once the code under test is late, only a writer can end its open.
    while (!finished) {
      // With O_NONBLOCK this open fails while no reader has the FIFO open, so success means one is
      // there; without it the watcher itself would block.
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        released = true;
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

fifo_trap::~fifo_trap() {
  finished = true;
  // The flag set above ends the watcher's loops within about one 10 ms sleep. Destroying a thread
  // still joinable would terminate the program.
  if (watcher.joinable()) watcher.join();
  ::unlink(path.c_str());
}

}  // namespace assets_test

// The leak checker's own list of leaks to ignore, built into the asset
// tests: SDL's audio start-up opens a D-Bus connection (when a display is
// present) that is never freed. These are the same entries as
// tests/lsan.supp, which does not reach the discovered tests through the
// environment.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus\nleak:libSDL2\n";
}
