#pragma once
// The demo clock: a monotonic count of nanoseconds, so that a change of the
// wall clock while a demo plays cannot make it jump.

#include <cstdint>

std::int64_t demo_clock_now();
// Seconds from `zero` to `now` as the time line uses them: the nanosecond
// difference converted to float, then scaled by the float 1e-9.
float demo_seconds_since(std::int64_t zero, std::int64_t now);
