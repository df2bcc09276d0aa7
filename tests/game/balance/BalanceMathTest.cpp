/*
 * Checks the rounding helpers and cost limits that the balance formulas rest on. Tables of inputs
 * run under all four floating-point rounding modes, since a result that followed the ambient mode
 * would differ between callers. The limits are compared with products computed at run time.
 */
#include "game/balance/BalanceMath.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace TovikKestrel {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr int32_t I32_MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t I32_MIN = std::numeric_limits<int32_t>::min();
constexpr int ROUNDING_MODES[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// The ambient rounding mode must not leak into the result, so every case runs under all four.
class AmbientRoundingMode {
public:
    // The initialiser reads the old mode before the body changes it, and the destructor puts it
    // back, so a case cannot alter the mode for the code after it.
    explicit AmbientRoundingMode(int mode) : saved(std::fegetround()) { std::fesetround(mode); }
    ~AmbientRoundingMode() { std::fesetround(saved); }
private:
    int saved;
};

struct IntCase { float value; int32_t rounded; };

TEST(BalanceMathTest, RoundToInt32TiesToEvenAndSaturates)
{
    // Ties go to the even neighbour, so 8388607.5 becomes 8388608. The value just below 0.5
    // catches rounding done by adding a half, which in single precision gives 1. Out-of-range
    // values stop at the int32 limits and NaN gives 0.
    const IntCase cases[] = {
        {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {-0.5f, 0}, {1.5f, 2},
        {0.49999997f, 0}, {2.4999998f, 2}, {2.5000002f, 3}, {-2.5000002f, -3}, {7.0f, 7},
        {8388607.5f, 8388608}, {8388609.0f, 8388609},
        {2147483520.0f, 2147483520},                      // largest float below 2^31
        {2147483648.0f, I32_MAX}, {3e9f, I32_MAX}, {1e38f, I32_MAX}, {INF, I32_MAX},
        {-2147483648.0f, I32_MIN}, {-3e9f, I32_MIN}, {-INF, I32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (int mode : ROUNDING_MODES) {
        AmbientRoundingMode ambient(mode);
        for (const IntCase& c : cases)
            EXPECT_EQ(RoundToInt32(c.value), c.rounded) << "value " << c.value << " mode " << mode;
    }
}

struct FloatCase { float value; float rounded; };

TEST(BalanceMathTest, RoundHalfEvenFloatStaysInSinglePrecision)
{
    const FloatCase cases[] = {
        {2.5f, 2.0f}, {3.5f, 4.0f}, {-2.5f, -2.0f}, {0.49999997f, 0.0f}, {1.5000001f, 2.0f},
        {8388607.5f, 8388608.0f}, {16777216.0f, 16777216.0f},
        {3e9f, 3e9f}, {1e30f, 1e30f},                     // beyond int32: no detour through an integer
        {MAXF, MAXF}, {INF, INF}, {-INF, -INF},
    };
    for (int mode : ROUNDING_MODES) {
        AmbientRoundingMode ambient(mode);
        for (const FloatCase& c : cases)
            EXPECT_EQ(RoundHalfEvenFloat(c.value), c.rounded) << "value " << c.value << " mode " << mode;
        // Minus zero equals zero and NaN equals nothing, so neither can be checked with EXPECT_EQ.
        EXPECT_TRUE(std::signbit(RoundHalfEvenFloat(-0.3f)));
        EXPECT_TRUE(std::isnan(RoundHalfEvenFloat(std::numeric_limits<float>::quiet_NaN())));
    }
}

TEST(BalanceMathTest, CostThresholdsAreSinglePrecisionProducts)
{
    volatile float maxf = std::numeric_limits<float>::max();   // forces a run-time float product
    const struct { float constant; float factor; float approx; } cases[] = {
        {MAXF_80, 0.8f, 2.7222588e38f}, {MAXF_70, 0.7f, 2.3819763e38f}, {MAXF_50, 0.5f, 1.7014117e38f},
    };
    EXPECT_EQ(MaxF(), std::numeric_limits<float>::max());
    for (const auto& c : cases) {
        // Exact equality first; the looser check against a written figure then catches a constant
        // and factor that are wrong together.
        EXPECT_EQ(c.constant, maxf * c.factor);
        EXPECT_FLOAT_EQ(c.constant, c.approx);
    }
}

}  // namespace
}  // namespace TovikKestrel
