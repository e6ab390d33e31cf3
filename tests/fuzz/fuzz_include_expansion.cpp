// libFuzzer target: "#include " expansion of arbitrary text under an
// arbitrary top-level name. Input: the name, a line feed, then the source.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "resources/include_expansion.h"

namespace {

std::string expected_without_includes(const std::string& source) {
  if (source.empty() || source.back() == '\n') return source;
  return source + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string top = split == std::string::npos ? input : input.substr(0, split);
  const std::string source = split == std::string::npos ? std::string() : input.substr(split + 1);

  std::size_t includes = 0;
  const std::string result = expand_includes(top, source, [&](const std::string& name) {
    ++includes;
    if (name.find('\\') != std::string::npos) std::abort();  // always '/' separated
    // Included text comes back unchanged, include lines and all.
    return name.size() % 3 == 0 ? std::string() : "#include " + name + "\n";
  });

  if (source.empty() != result.empty()) std::abort();
  if (!result.empty() && result.back() != '\n') std::abort();
  if (includes == 0 && result != expected_without_includes(source)) std::abort();
  return 0;
}
