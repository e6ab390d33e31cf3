/*
 * Starts a program with posix_spawnp, waits for it and reads back the file its output went to; a
 * second type makes and removes a temporary folder for such files. A program that did not start
 * leaves `started` false, while one that started and failed is told by `status`.
 */
#include "gles/tool_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

extern char** environ;

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

tool_result run_tool(const std::vector<std::string>& arguments, const std::string& output_file) {
  tool_result result;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // This must come after the open above: the actions run in order, and standard error is to share
  // the output file, not the caller's standard output.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // posix_spawnp returns the error number itself and need not set errno.
    result.output = std::strerror(spawned);
    return result;
  }
  result.started = true;
  int status = 0;
  while (waitpid(child, &status, 0) == -1) {
    // A signal may interrupt the wait while the child still runs, so only other errors give up.
    if (errno != EINTR) return result;
  }
  // A program that posix_spawnp could not find still forks on some C
  // libraries and exits 127.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (result.status == 127) result.started = false;
  result.output = read_whole(output_file);
  return result;
}

temporary_folder::temporary_folder() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) {
    error_ = error.message();
    return;
  }
  std::string pattern = (base / "kestrune-shaders-XXXXXX").string();
  // mkdtemp writes the name it chose over the six X's, so `pattern` then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = std::strerror(errno);
    return;
  }
  path_ = pattern;
}

temporary_folder::~temporary_folder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
