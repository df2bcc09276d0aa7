// The device's number format: reading and writing numbers as a point-decimal device and a
// comma-decimal device write them, and which environment variable names the device's locale.
#include "engine/platform/DeviceNumberFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/CommaLocale.h"

namespace kestrel {
namespace {

// Checks number and date texts against the point format from Invariant() and against the format
// that FromLocale() builds for a comma-decimal locale. Tables pair a text with the value expected,
// and an empty optional means the text must be refused. The comma tests pass the name of the
// locale they require to FromLocale. The last test changes the process's locale variables, calls
// FromLocale with an empty name after each change, and puts the variables back when it ends.
struct FloatCase {
    const char* text;
    std::optional<float> value;
};

void ExpectFloats(const DeviceNumberFormat& format, std::initializer_list<FloatCase> cases)
{
    for (const FloatCase& c : cases)
        EXPECT_EQ(format.ParseFloat(c.text), c.value) << '"' << c.text << '"';
}

TEST(DeviceNumberFormat, PointDecimalDeviceReadsGroupsBetweenWholeGroupsOnly)
{
    const DeviceNumberFormat format = DeviceNumberFormat::Invariant();
    // A comma counts as grouping only with digits before it and exactly three after: "1,000.5"
    // reads as 1000.5, while "1,000,00" ends in a group of two and ",5" starts with none. "1e50"
    // is beyond the float range and reads as nothing, not as infinity.
    ExpectFloats(format, {{"0.25", 0.25f},    {" -1.5e2 ", -150.0f}, {"1.2", 1.2f},        {"+3", 3.0f},
                          {".5", 0.5f},       {"5.", 5.0f},          {"1,000.5", 1000.5f}, {"12,345,678", 12345678.0f},
                          {"1E-2", 0.01f},    {"", std::nullopt},    {"abc", std::nullopt}, {"0x1p3", std::nullopt},
                          {"inf", std::nullopt}, {"nan", std::nullopt}, {"1,0.5", std::nullopt},
                          {",5", std::nullopt}, {"1,000,00", std::nullopt}, {"0,25", std::nullopt},
                          {"1e", std::nullopt}, {"--3", std::nullopt}, {"1e50", std::nullopt}, {"1.2.3", std::nullopt}});

    struct IntCase {
        const char* text;
        std::optional<int> value;
    };
    // 2147483648 is one past INT32_MAX and must be refused rather than wrapped. Signs and
    // surrounding blanks pass, but unlike ParseFloat, ParseInt takes no grouping.
    for (const IntCase& c : {IntCase{"7", 7}, {" -3 ", -3}, {"+12", 12}, {"2147483647", INT32_MAX},
                             {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"7.0", std::nullopt},
                             {"1,000", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"1e3", std::nullopt},
                             {"0x10", std::nullopt}})
        EXPECT_EQ(format.ParseInt(c.text), c.value) << '"' << c.text << '"';

    EXPECT_EQ(format.FormatDecimal(0.25f), "0.25");
    EXPECT_EQ(format.FormatDecimal(1.2f), "1.2");
    EXPECT_EQ(format.FormatDecimal(2.0f), "2");
    EXPECT_EQ(format.FormatDecimal(-0.5f), "-0.5");
    // Seven significant digits are kept, so this value loses its last digit and would read back as
    // 12345680.
    EXPECT_EQ(format.FormatDecimal(12345678.0f), "1.234568e+07");
    EXPECT_EQ(format.FormatInt(-12), "-12");
}

TEST(DeviceNumberFormat, CommaDecimalDeviceWritesAndReadsCommas)
{
    KESTREL_REQUIRE_COMMA_LOCALE(locale);
    std::string why;
    const std::optional<DeviceNumberFormat> comma = DeviceNumberFormat::FromLocale(locale.name, &why);
    // An empty optional must stop the test here, because the lines below dereference it.
    ASSERT_TRUE(comma) << why;
    EXPECT_EQ(comma->decimalSeparator, ",");
    EXPECT_EQ(comma->groupSeparator, ".");
    // The separators swap roles: in "0.25" the point now opens a group, and two digits are too few
    // for one.
    ExpectFloats(*comma, {{"0,25", 0.25f}, {"1.000,5", 1000.5f}, {"-1,5e3", -1500.0f}, {"1.234.567", 1234567.0f},
                          {"0.25", std::nullopt}, {"1,000.5", std::nullopt}, {"1.0,5", std::nullopt}});
    EXPECT_EQ(comma->ParseInt("7"), 7);
    EXPECT_EQ(comma->ParseInt("1.000"), std::nullopt);
    EXPECT_EQ(comma->FormatDecimal(0.25f), "0,25");
    EXPECT_EQ(comma->FormatDecimal(1.2f), "1,2");
    EXPECT_EQ(comma->FormatDecimal(2.0f), "2");
    EXPECT_EQ(comma->FormatDecimal(12345678.0f), "1,234568e+07");
    // Integers are written without a group separator, which keeps them readable by ParseInt: it
    // refuses "1.000".
    EXPECT_EQ(comma->FormatInt(1000), "1000");
}

// The general date and time of the device's language reads back to the same second; a text of
// another shape reads as nothing.
TEST(DeviceNumberFormat, DatesAndTimesReadBackInTheirOwnLanguage)
{
    // That is 20445 days and 60123 seconds after the start of 1970, or 16:42:03 UTC, the hour the
    // expected text shows.
    const int64_t moment = 1766508123;   // a Tuesday in December
    const DeviceNumberFormat point = DeviceNumberFormat::Invariant();
    EXPECT_EQ(point.FormatDateTime(moment), "Tue Dec 23 16:42:03 2025");
    EXPECT_EQ(point.ParseDateTime(point.FormatDateTime(moment)), moment);
    // The third text is a valid date with words after it, so a parser that stops at the end of the
    // date fails here.
    for (const char* bad : {"", "the day we met", "Wed Dec 24 16:42:03 2025 and more", "2025-12-24 16:42:03"})
        EXPECT_EQ(point.ParseDateTime(bad), std::nullopt) << bad;
    KESTREL_REQUIRE_COMMA_LOCALE(locale);
    const std::optional<DeviceNumberFormat> german = DeviceNumberFormat::FromLocale(locale.name);
    ASSERT_TRUE(german);
    const std::string text = german->FormatDateTime(moment);
    // The German short name for December shows that the locale supplies the month names as well as
    // the separators.
    EXPECT_NE(text.find("Dez"), std::string::npos) << text;
    EXPECT_EQ(german->ParseDateTime(text), moment) << text;
}

// LC_ALL over LC_NUMERIC over LANG, as the C library resolves them; C and POSIX are the point format.
TEST(DeviceNumberFormat, TheEnvironmentNamesTheLocale)
{
    KESTREL_REQUIRE_COMMA_LOCALE(locale);
    // A null pointer means the variable is unset, which differs from "", set but empty.
    struct Case {
        const char* all;
        const char* numeric;
        const char* lang;
        const char* decimal;
    };
    const char* de = locale.name.c_str();
    // In the last row the empty LC_ALL counts as unset, so LC_NUMERIC decides and the separator is
    // a comma.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "."}, {nullptr, nullptr, de, ","}, {nullptr, "C", de, "."},
        {de, "C", nullptr, ","},          {"POSIX", de, de, "."},      {"", de, nullptr, ","},
    };
    auto put = [](const char* variable, const char* value) {
        if (value)
            ::setenv(variable, value, 1);
        else
            ::unsetenv(variable);
    };
    // The variables as they were, put back when the test ends.
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        // The value is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        saved.push_back({variable, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // A destructor does the restoring so that it also happens when an ASSERT leaves the test
    // early. It refers to saved, which is declared first and therefore outlives it.
    struct Restore {
        std::vector<Saved>& saved;
        ~Restore()
        {
            for (const Saved& s : saved)
                s.value ? ::setenv(s.name.c_str(), s.value->c_str(), 1) : ::unsetenv(s.name.c_str());
        }
    } restore{saved};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "LC_ALL=" << (c.all ? c.all : "-") << " LC_NUMERIC="
                                          << (c.numeric ? c.numeric : "-") << " LANG=" << (c.lang ? c.lang : "-"));
        put("LC_ALL", c.all);
        put("LC_NUMERIC", c.numeric);
        put("LANG", c.lang);
        const std::optional<DeviceNumberFormat> format = DeviceNumberFormat::FromLocale("");
        ASSERT_TRUE(format);
        EXPECT_EQ(format->decimalSeparator, c.decimal);
    }

    std::string why;
    EXPECT_FALSE(DeviceNumberFormat::FromLocale("xx_NOWHERE.UTF-8", &why));
    EXPECT_NE(why.find("xx_NOWHERE.UTF-8"), std::string::npos) << why;
}

}  // namespace
}  // namespace kestrel
