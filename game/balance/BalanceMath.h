#pragma once
// Rounding and limits shared by the balance formulas and the number formatters. Pure functions,
// independent of the floating-point environment.
#include <cstdint>
#include <limits>

namespace TovikKestrel {

// Largest finite single-precision value and the three cost thresholds, each a product formed in
// single precision (about 2.7222588e38, 2.3819763e38 and 1.7014117e38).
inline constexpr float MAXF = std::numeric_limits<float>::max();
inline constexpr float MAXF_80 = MAXF * 0.8f;
inline constexpr float MAXF_70 = MAXF * 0.7f;
inline constexpr float MAXF_50 = MAXF * 0.5f;
constexpr float MaxF() { return MAXF; }

// Widens to double and rounds to the nearest integer, ties to even (2.5 -> 2, -2.5 -> -2), then
// saturates to the int32 range. NaN gives 0.
int32_t RoundToInt32(float value);

// The same rounding kept in single precision; NaN and infinities pass through unchanged.
float RoundHalfEvenFloat(float value);

}  // namespace TovikKestrel
