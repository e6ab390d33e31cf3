/*
 * Reads the steady clock and turns spans into seconds.
 */
#include "core/demo_clock.h"

#include <chrono>

std::int64_t demo_clock_now() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

float demo_seconds_since(std::int64_t zero, std::int64_t now) {
  // Subtracts as integers first, since float would round large counts.
  return static_cast<float>(now - zero) * 1e-9f;
}
