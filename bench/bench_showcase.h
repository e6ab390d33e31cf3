#pragma once
// The packed showcase the start-up benchmarks measure: every file under
// examples/showcase/data written by our own packer into DIR/demo.dat.

#include <filesystem>
#include <string>

namespace bench {

bool pack_showcase(const std::filesystem::path& into, std::string& error);

}  // namespace bench
