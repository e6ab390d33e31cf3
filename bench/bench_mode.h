#pragma once
// The short form of a benchmark: `scripts/run-benchmarks --smoke` sets
// KESTRUNE_BENCH_SMOKE=1, and every benchmark then measures each of its
// figures over a few rounds, so that CI sees it run to its end and print
// them in a minute or two for all. Such figures are not to be read as
// measurements. Child processes inherit the variable and shorten alike.

#include <cstdlib>
#include <cstring>

namespace bench {

inline bool smoke_run() {
  const char* const value = std::getenv("KESTRUNE_BENCH_SMOKE");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// `full` in a real run, `smoke` in a short one.
template <typename T>
T full_or_smoke(T full, T smoke) {
  return smoke_run() ? smoke : full;
}

}  // namespace bench
