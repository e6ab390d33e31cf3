#pragma once
// Running one of the shader tools (glslangValidator, spirv-cross) on files
// of a temporary folder: an argument vector, never a shell, and its
// standard output and error read back together.

#include <string>
#include <vector>

struct tool_result {
  bool started = false;  // false: the program is not there or cannot run
  int status = -1;       // its exit status; -1 when it did not exit normally
  std::string output;    // standard output then standard error, as written
};

// Runs `arguments` (the first is the program, looked up on PATH) with its
// output sent to `output_file`, and waits for it.
tool_result run_tool(const std::vector<std::string>& arguments, const std::string& output_file);

// A private folder under the system's temporary folder, removed with what it
// holds when the object goes.
class temporary_folder {
public:
  temporary_folder();
  ~temporary_folder();
  temporary_folder(const temporary_folder&) = delete;
  temporary_folder& operator=(const temporary_folder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

private:
  std::string path_;
  std::string error_;
};
