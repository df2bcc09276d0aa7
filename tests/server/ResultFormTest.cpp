/*
 * Pins down how posted text becomes typed values: single numbers first, then URL-encoded pairs,
 * then a whole form read into a record. The two number parsers run over tables in which an empty
 * optional means the text must be refused, so a bad number cannot pass as 0. The form tests start
 * from SampleForm and change one thing, so a failure points at that change. Nothing here touches
 * the network or the store.
 */
#include "server/ResultForm.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <ostream>

#include "tests/server/SampleForm.h"

namespace kestrel::results {
namespace {

// The stream operator is what GoogleTest uses to name the parameter when a case fails.
struct DecimalCase {
    const char* text;
    std::optional<double> value;
    friend std::ostream& operator<<(std::ostream& out, const DecimalCase& c) { return out << "'" << c.text << "'"; }
};
class ParseDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimalTest, ReadsEitherSeparatorAndRefusesAnythingElse)
{
    EXPECT_EQ(ParseDecimal(GetParam().text), GetParam().value) << "'" << GetParam().text << "'";
}

// The minus sign U+2212 is written as a literal of its own, since a hex escape takes in all hex
// digits that follow and would swallow the 1. 1e999 is beyond the range of a double and must be
// refused, not read as infinity.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDecimalTest, ::testing::Values(
    DecimalCase{"0.9", 0.9}, DecimalCase{"0,9", 0.9}, DecimalCase{"2,2", 2.2}, DecimalCase{"-3,25", -3.25},
    DecimalCase{"\xE2\x88\x92" "1,5", -1.5}, DecimalCase{"+7", 7.0}, DecimalCase{"15000000", 15e6},
    DecimalCase{"1,5E+07", 15e6}, DecimalCase{"1.5e+07", 15e6}, DecimalCase{"2,5E-05", 2.5e-5}, DecimalCase{",5", 0.5},
    DecimalCase{"5.", 5.0}, DecimalCase{"", std::nullopt}, DecimalCase{"-", std::nullopt}, DecimalCase{".", std::nullopt},
    DecimalCase{"1.2.3", std::nullopt}, DecimalCase{"1,2,3", std::nullopt}, DecimalCase{"1 000", std::nullopt},
    DecimalCase{" 1", std::nullopt}, DecimalCase{"1e", std::nullopt}, DecimalCase{"1e+", std::nullopt},
    DecimalCase{"NaN", std::nullopt}, DecimalCase{"Infinity", std::nullopt}, DecimalCase{"0x10", std::nullopt},
    DecimalCase{"1e999", std::nullopt}, DecimalCase{"abc", std::nullopt}));

struct WholeCase {
    const char* text;
    std::optional<std::int64_t> value;
    friend std::ostream& operator<<(std::ostream& out, const WholeCase& c) { return out << "'" << c.text << "'"; }
};
class ParseWholeNumberTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(ParseWholeNumberTest, ReadsPlainDecimalDigitsOnly)
{
    EXPECT_EQ(ParseWholeNumber(GetParam().text), GetParam().value) << "'" << GetParam().text << "'";
}

// The two ends of the 64-bit range are read and one past the top is refused, so overflow neither
// wraps nor clamps. A whole value with a decimal part, such as 3.0, is refused too.
INSTANTIATE_TEST_SUITE_P(Texts, ParseWholeNumberTest, ::testing::Values(
    WholeCase{"0", 0}, WholeCase{"200", 200}, WholeCase{"-4", -4}, WholeCase{"\xE2\x88\x92" "4", -4},
    WholeCase{"9223372036854775807", INT64_MAX}, WholeCase{"-9223372036854775808", INT64_MIN},
    WholeCase{"9223372036854775808", std::nullopt}, WholeCase{"3.0", std::nullopt}, WholeCase{"3,0", std::nullopt},
    WholeCase{"1e3", std::nullopt}, WholeCase{"", std::nullopt}, WholeCase{"+", std::nullopt},
    WholeCase{"12a", std::nullopt}, WholeCase{" 12", std::nullopt}));

TEST(FormatDecimalTest, WritesTheShortestTextThatReadsBackAlike)
{
    struct Case { double value; const char* text; };
    // 15e6 and 2.5e-5 stay in plain digits while 1e20 takes an exponent. The float 0.1f widened to
    // double is not 0.1, so it needs all its 17 digits to read back as the same value.
    for (Case c : {Case{0.9, "0.9"}, Case{2.2, "2.2"}, Case{-3.25, "-3.25"}, Case{0, "0"}, Case{15e6, "15000000"},
             Case{2.5e-5, "0.000025"}, Case{1e20, "1e+20"}, Case{double(0.1f), "0.10000000149011612"}}) {
        EXPECT_EQ(FormatDecimal(c.value), c.text);
        EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
    }
}

TEST(ParseUrlEncodedTest, DecodesPlusAndPercentAndKeepsOrderAndBrokenEscapes)
{
    // Both %20 and + become a space, giving "T 1 2". The empty piece between the two & is dropped,
    // the lone % stays as it is, "flag" gets an empty value and "=x" an empty name.
    FormFields fields = ParseUrlEncoded("TestRunId=T%201+2&&level=3&caf%C3%A9=%E2%88%92&odd=100%&flag&=x");
    FormFields expected = {{"TestRunId", "T 1 2"}, {"level", "3"}, {"caf\xC3\xA9", "\xE2\x88\x92"}, {"odd", "100%"},
        {"flag", ""}, {"", "x"}};
    EXPECT_EQ(fields, expected);
}

TEST(ReadResultFormTest, ReadsEveryFieldAsItsKind)
{
    FormFields form = testing::SampleForm("T42", 2, 7);
    form.emplace_back("SomethingNew", "ignored");
    FormReading reading = ReadResultForm(form);
    // Stops here on a refusal, because the next line dereferences the optional.
    ASSERT_TRUE(reading.record) << reading.error;
    const ResultRecord& record = *reading.record;
    EXPECT_EQ(record.Text(FieldIndex("TestRunId")), "T42");
    EXPECT_EQ(record.Whole(FieldIndex("testRun")), 2);
    EXPECT_EQ(record.Whole(FieldIndex("level")), 7);
    EXPECT_EQ(record.Decimal(FieldIndex("FriendHealth")), 1234.5);
    EXPECT_EQ(record.Decimal(FieldIndex("EnemyHealth")), 15e6);
    EXPECT_EQ(record.Decimal(FieldIndex("levelBonusMultiply")), 2.0);
    EXPECT_EQ(record.Whole(FieldIndex("DefaultAttackerCoin")), 500);
}

TEST(ReadResultFormTest, TestRunIdMustBeWellFormedTextWithoutNul)
{
    // The id is a std::string so that it can carry a NUL: "T\0x"s has three characters, where a
    // plain literal would end after the T. An empty error means the id is accepted.
    struct Case { std::string id; const char* error; };
    using namespace std::string_literals;
    // The refused ids each break UTF-8 in their own way: a lead byte without its continuation, an
    // overlong form, a surrogate, a code point above U+10FFFF, a sequence cut short and a stray
    // continuation byte.
    for (const Case& c : {Case{"T\xC3\xB6\xF0\x9F\x98\x80", ""}, Case{"T\xC3(", "not valid UTF-8"},
             Case{"\xC0\xAF", "not valid UTF-8"}, Case{"\xED\xA0\x80", "not valid UTF-8"},
             Case{"\xF4\x90\x80\x80", "not valid UTF-8"}, Case{"T\xE2\x88", "not valid UTF-8"},
             Case{"\x80T", "not valid UTF-8"}, Case{"T\0x"s, "holds a NUL character"}}) {
        FormReading reading = ReadResultForm(testing::SampleForm(c.id));
        EXPECT_EQ(reading.error, *c.error ? "field TestRunId: " + std::string(c.error) : "") << c.id;
        EXPECT_EQ(reading.record.has_value(), !*c.error) << c.id;
    }
}

}  // namespace
}  // namespace kestrel::results
