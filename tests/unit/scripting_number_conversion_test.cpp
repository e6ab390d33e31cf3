/*
 * Checks the two conversions from a script's double to stored values, truncate_to_u32 and
 * narrow_to_float, with tables of inputs and exact results. The rows gather around the edges where
 * a plain C++ cast would be undefined or rounding changes direction.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "scripting/number_conversion.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const double two_63 = std::ldexp(1.0, 63);

TEST(number_conversion, truncate_to_u32_is_defined_for_every_double) {
  struct row {
    double value;
    std::uint32_t expected;
  };
  // Within the range of a signed 64-bit integer the fraction is dropped and the low 32 bits are
  // kept, so 4294967296 + 7.5 gives 7. From 2^63 on, and for infinities and NaN, the result is 0.
  const row rows[] = {
      {0.0, 0u},
      {-0.0, 0u},
      {2.9, 2u},
      {-2.9, 4294967294u},  // -2, low 32 bits
      {-1.0, 4294967295u},
      {0.999, 0u},
      {-0.999, 0u},
      {4294967295.0, 4294967295u},
      {4294967296.0, 0u},
      {4294967296.0 + 7.5, 7u},
      {1e15 + 3.0, static_cast<std::uint32_t>(1000000000000003ULL & 0xFFFFFFFFu)},
      {std::nextafter(two_63, 0.0), 0xFFFFFC00u},  // 2^63 - 1024
      {-two_63, 0u},
      {two_63, 0u},
      {-std::nextafter(two_63, inf), 0u},
      {1e300, 0u},
      {-1e300, 0u},
      {inf, 0u},
      {-inf, 0u},
      {nan, 0u},
      {-nan, 0u},
      {std::numeric_limits<double>::denorm_min(), 0u},
  };
  for (const row& r : rows) {
    EXPECT_EQ(truncate_to_u32(r.value), r.expected) << r.value;
  }
}

TEST(number_conversion, narrow_to_float_rounds_to_nearest_and_overflows_to_infinity) {
  const float float_max = std::numeric_limits<float>::max();
  // Halfway between the largest float, 2^128 - 2^104, and 2^128. The tie goes to infinity, while
  // the next double below still rounds to the largest float.
  const double overflow_threshold = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  struct row {
    double value;
    float expected;
  };
  const row rows[] = {
      {0.0, 0.0f},
      {1.5, 1.5f},
      {-2.25, -2.25f},
      {0.1, 0.1f},
      {1.0 + std::ldexp(1.0, -24), 1.0f},                                 // tie: to even
      {1.0 + 3 * std::ldexp(1.0, -24), 1.0f + std::ldexp(1.0f, -22)},     // tie: to even, upwards
      {static_cast<double>(float_max), float_max},
      {std::nextafter(overflow_threshold, 0.0), float_max},
      {-std::nextafter(overflow_threshold, 0.0), -float_max},
      {overflow_threshold, std::numeric_limits<float>::infinity()},
      {1e39, std::numeric_limits<float>::infinity()},
      {1e300, std::numeric_limits<float>::infinity()},
      {-1e300, -std::numeric_limits<float>::infinity()},
      {inf, std::numeric_limits<float>::infinity()},
      {-inf, -std::numeric_limits<float>::infinity()},
      {1e-300, 0.0f},
      {std::ldexp(1.0, -149), std::numeric_limits<float>::denorm_min()},
  };
  for (const row& r : rows) {
    EXPECT_EQ(narrow_to_float(r.value), r.expected) << r.value;
  }
  // -0.0 equals 0.0, so the table could not show a lost sign.
  EXPECT_TRUE(std::signbit(narrow_to_float(-0.0)));
  EXPECT_TRUE(std::signbit(narrow_to_float(-1e-300)));
  // NaN equals nothing, itself included, so it needs isnan rather than a row.
  EXPECT_TRUE(std::isnan(narrow_to_float(nan)));
  EXPECT_TRUE(std::isnan(narrow_to_float(-nan)));
}

}  // namespace
