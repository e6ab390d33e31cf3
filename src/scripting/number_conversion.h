#pragma once
// Number conversions from script and description values, defined for every
// double (no undefined behaviour for NaN, infinities or huge values).

#include <cstdint>

// Truncates toward zero to a 64-bit integer and keeps its low 32 bits.
// NaN, infinities and values outside the 64-bit range give 0.
std::uint32_t truncate_to_u32(double value);
// Narrows to the nearest 32-bit float with IEEE rounding: values beyond the
// float range become +-infinity, NaN stays NaN.
float narrow_to_float(double value);
