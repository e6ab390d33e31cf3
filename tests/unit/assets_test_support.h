#pragma once
// Helpers shared by the asset tests: a scratch working directory, archives
// written by our own writer, and running the fixture tools (sox, lame,
// convert).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "resources/archive_writer.h"

namespace assets_test {

// A fresh empty directory that becomes the working directory for the
// lifetime of the object; the previous working directory is restored and the
// directory removed afterwards.
class scratch_dir {
public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const std::filesystem::path& path() const { return dir; }

private:
  std::filesystem::path dir;
  std::filesystem::path previous;
};

std::vector<std::uint8_t> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Writes "demo.dat" into the working directory; true on success.
bool write_demo_archive(const std::vector<archive_source>& entries);
// An archive entry holding the bytes of a file on disk.
archive_source entry_from_file(const std::string& name, const std::filesystem::path& file);

// Runs a command line through the system shell; true when it exits with 0.
bool run(const std::string& command);

// The regular files of a directory whose names end in one of `extensions`
// (lower case, with the dot), sorted by name.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir,
                                            const std::vector<std::string>& extensions);

// A test name made of the letters and digits of a file name.
std::string test_name_for(const std::filesystem::path& file);

// A FIFO at `name` in the working directory. An open for reading blocks
// until a writer comes; if the code under test is still inside such an open
// after a few seconds, the FIFO is opened for writing once so that the test
// ends, and blocked_open() says so.
class fifo_trap {
public:
  explicit fifo_trap(const std::string& name);
  ~fifo_trap();
  fifo_trap(const fifo_trap&) = delete;
  fifo_trap& operator=(const fifo_trap&) = delete;

  bool ok() const { return made; }
  // Call once the code under test has returned.
  void done() { finished = true; }
  bool blocked_open() const { return released; }

private:
  std::string path;
  bool made = false;
  std::atomic<bool> finished{false};
  std::atomic<bool> released{false};
  std::thread watcher;
};

}  // namespace assets_test
