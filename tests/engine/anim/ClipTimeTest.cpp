// A run of equal steps added at once comes out as the same steps added one by one, bit for bit:
// frame deltas on a clip's time, speeds that leave no exact sums, one-shots that reach their end,
// times far into a loop, and steps that add nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/anim/ClipTime.h"

namespace kestrel {
namespace {

double OneByOne(double time, double step, uint64_t count, double end)
{
    for (uint64_t i = 0; i < count; ++i)
        if (step > 0)
            time = std::min(time + step, end);
    return time;
}

struct StepRun {
    const char* name;
    double time;
    float delta;
    float speed;
    uint64_t count;
    double end;
};

constexpr double LOOP = std::numeric_limits<double>::infinity();

TEST(ClipTimeTest, ARunAtOnceEqualsItsStepsOneByOne)
{
    const StepRun runs[] = {
        {"frames from the start", 0, 1.0f / 60, 1, 3000, LOOP},
        {"double speed frames", 0.25, 1.0f / 30, 1, 5000, LOOP},
        {"an odd speed", 0.1, 1.0f / 60, 0.37f, 4000, LOOP},
        {"a time with low bits", 1.0 / 3, 1.0f / 60, 1, 1000, LOOP},
        {"an hour into a loop", 3600.0078125, 1.0f / 60, 1, 2000, LOOP},
        {"far past exact sums", 1e9, 1.0f / 60, 1, 500, LOOP},
        {"a one-shot reaching its end", 0.3, 1.0f / 60, 1, 200, 0.8},
        {"a one-shot at its end", 0.8, 1.0f / 60, 1, 50, 0.8},
        {"a one-shot with an odd length", 0, 0.0437f, 1.7f, 90, 1.0 / 7},
        {"no time passing", 0.5, 0, 1, 100, LOOP},
        {"stopped", 0.5, 1.0f / 60, 0, 100, LOOP},
        {"an uneven delta", 2.5, 0.0437f, 1, 3000, LOOP},
    };
    for (const StepRun& r : runs) {
        const double step = double(r.delta) * double(r.speed);
        EXPECT_EQ(AfterSteps(r.time, step, r.count, r.end), OneByOne(r.time, step, r.count, r.end)) << r.name;
        // Split anywhere, the two runs give the same again.
        const double half = AfterSteps(r.time, step, r.count / 3, r.end);
        EXPECT_EQ(AfterSteps(half, step, r.count - r.count / 3, r.end), OneByOne(r.time, step, r.count, r.end)) << r.name;
    }
}

}  // namespace
}  // namespace kestrel
