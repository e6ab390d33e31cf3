#include "export/web_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "export/export_texts.h"

namespace fs = std::filesystem;

namespace {

bool holds_runtime(const fs::path& folder) {
  std::error_code error;
  for (const char* name : export_texts::runtime_files)
    if (!fs::is_regular_file(folder / name, error)) return false;
  return true;
}

// The top-level files of the runtime folder; a demo.dat left there (to try
// the page) is not the exported demo's.
std::vector<std::string> runtime_files_in(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code type_error;
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(type_error) && name != export_texts::archive_name) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool try_place(web_runtime& runtime, const fs::path& place, const std::string& said) {
  runtime.searched.push_back(said);
  if (!holds_runtime(place)) return false;
  runtime.folder = place.lexically_normal().string();
  runtime.files = runtime_files_in(place);
  return true;
}

}  // namespace

web_runtime find_web_runtime(const std::string& program) {
  web_runtime runtime;
  // A folder named on purpose is the only one tried: falling back to
  // another runtime would hide the mistake.
  const char* variable = std::getenv(export_texts::runtime_variable);
  if (variable != nullptr && *variable != '\0') {
    try_place(runtime, variable, std::string(export_texts::runtime_variable) + "=" + variable);
    return runtime;
  }
  std::error_code error;
  fs::path executable = fs::canonical(program, error);
  if (error) executable = fs::absolute(program, error);
  const fs::path above = executable.parent_path().parent_path();
  for (const char* relative : {export_texts::installed_runtime, export_texts::build_tree_runtime}) {
    const fs::path place = (above / relative).lexically_normal();
    if (try_place(runtime, place, place.string())) return runtime;
  }
  return runtime;
}
