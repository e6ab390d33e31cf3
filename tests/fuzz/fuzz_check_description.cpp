// libFuzzer target: the description checker on arbitrary text. It must end
// with a list of problems, each placed in the description, whatever the
// text; run in an empty working folder so that no name reaches a file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "check/demo_checker.h"
#include "check/problem_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "kestrune-fuzz-check-description";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  problem_list problems;
  check_description_text(reinterpret_cast<const char*>(data), size, problems);
  for (const check_problem& problem : problems.sorted())
    if (problem.where.file != "data/demo.json" || problem.message.empty()) std::abort();
  return 0;
}
