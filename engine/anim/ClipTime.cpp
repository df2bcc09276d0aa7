#include "engine/anim/ClipTime.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kestrel {
namespace {

constexpr uint64_t EXACT = uint64_t(1) << 53;   // integers below this are exact in a double

// x = m · 2^e with m odd; false for what is not a finite number above 0.
bool OddMantissa(double x, uint64_t& m, int& e)
{
    if (!(x > 0) || !std::isfinite(x))
        return false;
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);   // x = fraction · 2^exponent, fraction in [0.5, 1)
    m = uint64_t(std::ldexp(fraction, 53));
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e = exponent - 53 + zeros;
    return true;
}

double StepByStep(double time, double step, uint64_t count, double end)
{
    for (uint64_t i = 0; i < count; ++i)
        time = std::min(time + step, end);
    return time;
}

}  // namespace

double AfterSteps(double time, double step, uint64_t count, double end)
{
    if (!(step > 0) || count == 0)
        return time;
    uint64_t sm = 0;
    int se = 0;
    if (!OddMantissa(step, sm, se) || !(time >= 0) || !std::isfinite(time))
        return StepByStep(time, step, count, end);
    uint64_t tm = 0;
    int te = se;
    if (time > 0 && !OddMantissa(time, tm, te))
        return StepByStep(time, step, count, end);
    // Both as whole multiples of the smaller power of two q: time = a·q, step = b·q.
    const int qe = std::min(te, se);
    if (int(std::bit_width(tm)) + (te - qe) > 53 || int(std::bit_width(sm)) + (se - qe) > 53)
        return StepByStep(time, step, count, end);
    const uint64_t a = tm << (te - qe);
    const uint64_t b = sm << (se - qe);
    if (count > (EXACT - 1 - a) / b)
        return StepByStep(time, step, count, end);
    // Every partial sum a + k·b is below 2^53: each addition was exact, and min() at the end
    // picks what the first one to pass the end left (a one-shot stays at its length from then).
    return std::min(std::ldexp(double(a + count * b), qe), end);
}

}  // namespace kestrel
