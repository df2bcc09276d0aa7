/*
 * Reads and writes numbers and dates in a locale's notation, handing locale objects to the C
 * library calls instead of switching the global locale. FromLocale or Invariant fills a format,
 * Environment keeps one for the process, and Of picks between that and the engine's service.
 * Decimals are translated to and from the point notation of to_chars and from_chars using the
 * stored separators, while dates build a time locale from localeName on each call. The parsers
 * return an empty optional rather than a partial result.
 */
#include "engine/platform/DeviceNumberFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/text/Trim.h"

namespace kestrel {
namespace {

// True for empty text as well, so callers that need a digit test for emptiness themselves.
bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The locale the environment names for numbers, as the C library resolves it.
std::string EnvironmentLocaleName()
{
    // A variable set to an empty string counts as unset and the next one is tried.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "C";
}

bool IsCLocale(const std::string& name)
{
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

DeviceNumberFormat DeviceNumberFormat::Invariant() { return DeviceNumberFormat{}; }

std::optional<DeviceNumberFormat> DeviceNumberFormat::FromLocale(const std::string& name, std::string* why)
{
    const std::string resolved = name.empty() ? EnvironmentLocaleName() : name;
    // Must precede newlocale: the C locale defines no grouping, whereas Invariant supplies commas
    // between groups of three.
    if (IsCLocale(resolved))
        return Invariant();
    locale_t locale = ::newlocale(LC_NUMERIC_MASK, resolved.c_str(), locale_t(nullptr));
    if (!locale) {
        if (why)
            *why = "the system has no locale \"" + resolved + "\" (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    DeviceNumberFormat format;
    format.localeName = resolved;
    // Copied into strings here because the returned pointers belong to the locale, which is freed
    // below.
    format.decimalSeparator = ::nl_langinfo_l(RADIXCHAR, locale);
    format.groupSeparator = ::nl_langinfo_l(THOUSEP, locale);
    // Drops the default {3}, which would otherwise stay in front of the locale's own sizes.
    format.grouping.clear();
    // One byte per group size, from the right; CHAR_MAX ends grouping, the end repeats the last size.
    for (const char* g = ::nl_langinfo_l(GROUPING, locale); *g && *g != CHAR_MAX && *g > 0; ++g)
        format.grouping.push_back(*g);
    ::freelocale(locale);
    if (format.decimalSeparator.empty())
        format.decimalSeparator = ".";
    // Keeps the rule Ungrouped relies on: a non-empty group separator implies at least one size,
    // since it indexes grouping.size() - 1.
    if (format.grouping.empty())
        format.groupSeparator.clear();
    return format;
}

const DeviceNumberFormat& DeviceNumberFormat::Environment()
{
    // The static's initialiser runs once, so the warning appears at most once and later changes to
    // the environment variables are not seen.
    static const DeviceNumberFormat format = [] {
        std::string why;
        if (std::optional<DeviceNumberFormat> found = FromLocale("", &why))
            return *found;
        Log::Warning("number format: " + why + "; numbers are written with a decimal point");
        return Invariant();
    }();
    return format;
}

const DeviceNumberFormat& DeviceNumberFormat::Of(const Engine* engine)
{
    if (engine)
        if (const DeviceNumberFormat* set = engine->Service<DeviceNumberFormat>())
            return *set;
    return Environment();
}

std::string DeviceNumberFormat::FormatInt(long long value) const { return std::to_string(value); }

std::string DeviceNumberFormat::FormatDecimal(double value, int significantDigits) const
{
    // With a comma separator and 7 digits, 1234.5 gives "1234,5" and 12345678 gives
    // "1,234568e+07".
    char text[64];
    // Locale-independent, and the same text as printf's %.*g.
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, significantDigits);
    if (error != std::errc())
        return "0";
    std::string out;
    for (const char* c = text; c != end; ++c)
        if (*c == '.')
            out += decimalSeparator;
        else
            out += *c;
    return out;
}

std::optional<int> DeviceNumberFormat::ParseInt(std::string_view text) const
{
    std::string_view t = TrimBlanks(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || !AllDigits(t))
        return std::nullopt;
    // The minus goes back on before conversion so that -2147483648 parses, as its digits alone
    // overflow int. A plus stays off because from_chars rejects it.
    const std::string digits = (negative ? "-" : "") + std::string(t);
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> DeviceNumberFormat::Ungrouped(std::string_view integerPart) const
{
    // Text without separators is returned unchecked, possibly empty as in ".5"; ParseFloat tests
    // the digits.
    if (groupSeparator.empty() || integerPart.find(groupSeparator) == std::string_view::npos)
        return std::string(integerPart);
    std::vector<std::string_view> groups;
    for (size_t at = 0;;) {
        const size_t next = integerPart.find(groupSeparator, at);
        groups.push_back(integerPart.substr(at, next == std::string_view::npos ? next : next - at));
        if (next == std::string_view::npos)
            break;
        at = next + groupSeparator.size();
    }
    // Every group but the first has exactly its size ("1,000", not "1,0"); the first has one digit
    // at least and no more than its size.
    std::string digits;
    for (size_t i = 0; i < groups.size(); ++i) {
        const size_t fromRight = groups.size() - 1 - i;
        // Sizes count from the right, the last one repeating: with {3, 2}, "12,34,567" checks 567
        // against 3, then 34 and 12 against 2, giving "1234567".
        const size_t size = size_t(grouping[std::min(fromRight, grouping.size() - 1)]);
        const std::string_view g = groups[i];
        if (g.empty() || !AllDigits(g) || g.size() > size || (i > 0 && g.size() != size))
            return std::nullopt;
        digits += g;
    }
    return digits;
}

std::optional<float> DeviceNumberFormat::ParseFloat(std::string_view text) const
{
    std::string_view t = TrimBlanks(text);
    std::string normal;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        if (t.front() == '-')
            normal = "-";
        t.remove_prefix(1);
    }
    std::string exponent;   // "e-5" as from_chars reads it, or ""
    // The exponent is cut off first, so separators are looked for in the mantissa alone. With a
    // comma for decimals and points between groups of three, "-1.234,5e+2" becomes "-1234.5e2",
    // which is -123450.
    if (const size_t e = t.find_first_of("eE"); e != std::string_view::npos) {
        std::string_view power = t.substr(e + 1);
        t = t.substr(0, e);
        exponent = "e";
        if (!power.empty() && (power.front() == '+' || power.front() == '-')) {
            if (power.front() == '-')
                exponent += '-';
            power.remove_prefix(1);
        }
        if (power.empty() || !AllDigits(power))
            return std::nullopt;
        exponent += power;
    }
    std::string_view integerPart = t, fraction;
    // Splits at the first decimal separator; a second one, or a group separator after it, lands in
    // the fraction and fails the digit check.
    if (const size_t d = t.find(decimalSeparator); d != std::string_view::npos) {
        integerPart = t.substr(0, d);
        fraction = t.substr(d + decimalSeparator.size());
    }
    std::optional<std::string> digits = Ungrouped(integerPart);
    if (!digits || !AllDigits(*digits) || !AllDigits(fraction) || (digits->empty() && fraction.empty()))
        return std::nullopt;
    normal += *digits + "." + std::string(fraction) + exponent;   // "1." and ".5" read as strtod reads them
    float value = 0;
    auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // A value outside float's range, such as 1e999, makes from_chars report an error and is
    // refused, not clamped.
    if (error != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// The locale's time names and formats; the C locale's when the system lacks it.
locale_t TimeLocale(const std::string& name)
{
    locale_t locale = IsCLocale(name) ? locale_t(nullptr) : ::newlocale(LC_TIME_MASK, name.c_str(), locale_t(nullptr));
    // The fallback is a newly made C locale rather than null, so both callers can use and free the
    // result unconditionally.
    return locale ? locale : ::newlocale(LC_TIME_MASK, "C", locale_t(nullptr));
}

}  // namespace

std::string DeviceNumberFormat::FormatDateTime(int64_t utcSeconds) const
{
    std::time_t t = std::time_t(utcSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[128];
    locale_t locale = TimeLocale(localeName);
    // strftime_l returns 0 when the text does not fit the buffer, which yields an empty string.
    const size_t n = ::strftime_l(buffer, sizeof buffer, "%c", &tm, locale);
    ::freelocale(locale);
    return std::string(buffer, n);
}

std::optional<int64_t> DeviceNumberFormat::ParseDateTime(std::string_view text) const
{
    // strptime_l needs a terminated string, which a view does not guarantee.
    const std::string copy(TrimBlanks(text));
    std::tm tm{};
    locale_t locale = TimeLocale(localeName);
    const char* end = ::strptime_l(copy.c_str(), "%c", &tm, locale);
    ::freelocale(locale);
    // Null means a mismatch; anything but the terminator at end means text was left over.
    if (!end || *end)
        return std::nullopt;
    // Reads the fields as universal time, the inverse of gmtime_r in FormatDateTime; mktime would
    // apply the device's time zone.
    return int64_t(timegm(&tm));
}

}  // namespace kestrel
