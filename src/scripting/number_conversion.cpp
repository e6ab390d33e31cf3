#include "scripting/number_conversion.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// 2^63: the first value beyond the signed 64-bit range.
constexpr double two_pow_63 = 9223372036854775808.0;
// Half a unit in the last place above FLT_MAX (2^128 - 2^103): from here on
// round-to-nearest gives infinity.
const double float_overflow_threshold = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

}  // namespace

std::uint32_t truncate_to_u32(double value) {
  if (!std::isfinite(value)) return 0;
  const double whole = std::trunc(value);
  if (whole < -two_pow_63 || whole >= two_pow_63) return 0;
  const auto wide = static_cast<std::int64_t>(whole);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide));
}

float narrow_to_float(double value) {
  if (std::isnan(value)) {
    return std::copysign(std::numeric_limits<float>::quiet_NaN(), static_cast<float>(std::signbit(value) ? -1 : 1));
  }
  const double magnitude = std::fabs(value);
  if (magnitude >= float_overflow_threshold) {
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value < 0 ? -1 : 1));
  }
  // Between FLT_MAX and the threshold the nearest float is FLT_MAX; the cast
  // itself would be outside the range the language defines.
  if (magnitude > FLT_MAX) return value < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(value);
}
