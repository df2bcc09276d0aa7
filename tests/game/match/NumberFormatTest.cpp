/*
 * Checks the text made from numbers, with one table of inputs for each of three functions. The
 * first maps a power of ten to its suffix, the second rounds an amount and appends the suffix of a
 * given exponent, and the third picks its own suffix by dividing large values down. The rows sit
 * mostly at the edges, where rounding, scaling or the suffix changes.
 */
#include "game/match/NumberFormat.h"

#include <limits>

#include <gtest/gtest.h>

namespace TovikKestrel {
namespace {

// An empty suffix marks an exponent without a name: one that is no multiple of three, or lies
// outside 3 to 141.
struct SuffixCase { int unit; const char* suffix; };
class UnitCharTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(UnitCharTest, NamesMultiplesOfThreeFrom3To141)
{
    EXPECT_EQ(GetUnitChar(GetParam().unit), GetParam().suffix) << "exponent " << GetParam().unit;
}

// Both ends of every row of eight, and the exponents just outside the table.
INSTANTIATE_TEST_SUITE_P(BlockBoundaries, UnitCharTest, ::testing::Values(
    SuffixCase{3, "K"}, SuffixCase{6, "M"}, SuffixCase{21, "X"}, SuffixCase{24, "P"},
    SuffixCase{27, "KP"}, SuffixCase{45, "XP"}, SuffixCase{48, "P2"},
    SuffixCase{51, "KP2"}, SuffixCase{72, "P3"}, SuffixCase{75, "KP3"}, SuffixCase{96, "P4"},
    SuffixCase{99, "KP4"}, SuffixCase{120, "P5"}, SuffixCase{123, "KP5"}, SuffixCase{141, "XP5"},
    SuffixCase{144, ""}, SuffixCase{142, ""}, SuffixCase{0, ""}, SuffixCase{4, ""},
    SuffixCase{-3, ""}, SuffixCase{std::numeric_limits<int>::max(), ""},
    SuffixCase{std::numeric_limits<int>::min(), ""}));

struct AmountCase { float value; int unit; const char* shown; };
class FormatAmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(FormatAmountTest, RoundsHalfToEvenAndAppendsTheUnitSuffix)
{
    EXPECT_EQ(FormatAmount(GetParam().value, GetParam().unit), GetParam().shown);
}

// The exponent picks the suffix and never changes the number, so 1234.4 with 3 gives "1234K". An
// exponent without a suffix leaves the bare number.
INSTANTIATE_TEST_SUITE_P(Amounts, FormatAmountTest, ::testing::Values(
    AmountCase{2.5f, 0, "2"}, AmountCase{3.5f, 0, "4"}, AmountCase{1234.4f, 3, "1234K"},
    AmountCase{12.0f, 6, "12M"}, AmountCase{12.0f, 4, "12"}, AmountCase{12.0f, 144, "12"},
    AmountCase{12.0f, 141, "12XP5"}, AmountCase{-7.0f, 3, "-7K"},
    AmountCase{1e12f, 3, "2147483647K"}));   // saturated, never scaled

struct CardCase { float value; const char* shown; };
class FormatCardFigureTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(FormatCardFigureTest, ScalesByThousandsWhileAboveTenThousand)
{
    EXPECT_EQ(FormatCardFigure(GetParam().value), GetParam().shown) << "value " << GetParam().value;
}

// Exactly 10000 stays whole because only larger values are divided. Rounding comes last: 12500
// becomes 12.5 and then "12K", while 13500 becomes 13.5 and then "14K". Negative values are never
// above the limit, so they keep all their digits.
INSTANTIATE_TEST_SUITE_P(CardFigures, FormatCardFigureTest, ::testing::Values(
    CardCase{10000.0f, "10000"}, CardCase{10001.0f, "10K"}, CardCase{12500.0f, "12K"},
    CardCase{13500.0f, "14K"}, CardCase{10000000.0f, "10000K"}, CardCase{10000001.0f, "10M"},
    CardCase{123456789.0f, "123M"}, CardCase{1000000000000.0f, "1000B"},
    CardCase{5e27f, "5000P"},                       // eight divisions, the last suffix
    CardCase{1e30f, "1000"},                        // nine divisions: no suffix
    CardCase{std::numeric_limits<float>::max(), "340"},
    CardCase{-20000.0f, "-20000"}, CardCase{2.5f, "2"},
    CardCase{std::numeric_limits<float>::infinity(), "2147483647"}));

}  // namespace
}  // namespace TovikKestrel
