// The engine's seeded random source: repeatable sequences and the ends of each range.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

// Mixes the three kinds of draw, 600 values in all, so a kind that used up the generator
// differently would shift the draws after it. A double holds each float and int exactly, so whole
// sequences can be compared with ==.
std::vector<double> Draws(Random& r)
{
    std::vector<double> out;
    for (int i = 0; i < 200; ++i) {
        out.push_back(r.Value());
        out.push_back(r.Range(-3.0f, 5.0f));
        out.push_back(r.Range(0, 1000));
    }
    return out;
}

TEST(CoreRandomTest, SameSeedGivesTheSameSequenceInEveryEngine)
{
    Engine first(Seeded(1234));
    Engine second(Seeded(1234));
    Engine other(Seeded(1235));
    const std::vector<double> a = Draws(first.random());
    EXPECT_EQ(a, Draws(second.random()));
    EXPECT_NE(a, Draws(other.random()));

    first.random().Seed(1234);
    EXPECT_EQ(a, Draws(first.random())) << "reseeding restarts the sequence";
}

TEST(CoreRandomTest, FloatDrawsStayInsideTheirClosedRanges)
{
    Random r(99);
    for (int i = 0; i < 100000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float x = r.Range(-2.5f, 4.0f);
        ASSERT_GE(x, -2.5f);
        ASSERT_LE(x, 4.0f);
    }
    // Equal ends leave one possible value, so the comparison is exact.
    EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
}

struct IntRangeCase {
    int min, max;
    // Compared as a whole set, so a value outside the range and a value that never comes up both
    // fail.
    std::set<int> seen;   // every value the range can give
};

class CoreIntRangeTest : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(CoreIntRangeTest, ExcludesTheUpperEndAndGivesMinWhenEmpty)
{
    const IntRangeCase& c = GetParam();
    Random r(5);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i)
        seen.insert(r.Range(c.min, c.max));
    EXPECT_EQ(seen, c.seen);
}

// {-5, -2} can give -5, -4 and -3; the empty {4, 4} gives 4. The last case has the largest int as
// its upper end, where computing max + 1 would overflow.
INSTANTIATE_TEST_SUITE_P(Ranges, CoreIntRangeTest,
                         ::testing::Values(IntRangeCase{0, 3, {0, 1, 2}}, IntRangeCase{-5, -2, {-5, -4, -3}},
                                           IntRangeCase{-1, 1, {-1, 0}}, IntRangeCase{7, 8, {7}},
                                           IntRangeCase{4, 4, {4}},
                                           IntRangeCase{2147483646, 2147483647, {2147483646}}));

}  // namespace
}  // namespace kestrel::coretest
