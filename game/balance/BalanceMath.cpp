#include "game/balance/BalanceMath.h"

#include <cmath>

namespace TovikKestrel {

namespace {

// Exact for every finite double: the fractional part d - floor(d) is representable, so the tie
// test is exact and no rounding mode is consulted (std::nearbyint would read the ambient one).
double RoundHalfEven(double d)
{
    if (!std::isfinite(d))
        return d;
    const double below = std::floor(d);
    const double fraction = d - below;
    double rounded = below;
    if (fraction > 0.5)
        rounded = below + 1.0;
    else if (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)
        rounded = below + 1.0;
    return std::copysign(rounded, d);   // -0.3 gives -0, as nearbyint does
}

}  // namespace

int32_t RoundToInt32(float value)
{
    const double rounded = RoundHalfEven(static_cast<double>(value));
    if (std::isnan(rounded))
        return 0;
    // Compared as doubles before converting: an out-of-range float-to-int cast is undefined.
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

float RoundHalfEvenFloat(float value)
{
    // Narrowing back is exact: only floats below 2^23 carry a fraction, and their nearest
    // integers (at most 2^23) are floats; from 2^23 up every float is already an integer.
    return static_cast<float>(RoundHalfEven(static_cast<double>(value)));
}

}  // namespace TovikKestrel
