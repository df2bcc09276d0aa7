#pragma once
// The device's number format: how the player's language writes decimals, taken from the
// environment's numeric locale (LC_ALL, else LC_NUMERIC, else LANG). An explicit object, used only
// where the game shows or reads numbers as the device writes them (the simulator panel and report,
// the remote value reads, the bonus line); stored files, JSON, the automation script, the dump and
// the logs never go through it, and the process's global locale is never changed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class Engine;

class DeviceNumberFormat {
public:
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";   // "" when the language writes no groups
    std::vector<int> grouping{3};       // digits per group from the right; the last size repeats
    std::string localeName = "C";       // the locale these were read from; its dates and times too

    // The format of a device without a language of its own (the C and POSIX locales): a point for
    // decimals and a comma between groups of three.
    static DeviceNumberFormat Invariant();
    // A named locale ("de_DE.UTF-8"); "" names the environment's. Unset when the system has no such
    // locale; why says so.
    static std::optional<DeviceNumberFormat> FromLocale(const std::string& name, std::string* why = nullptr);
    // The environment's, read once per process; the invariant format, with one warning, when the
    // environment names a locale the system does not have.
    static const DeviceNumberFormat& Environment();
    // The engine's device format: its service when one is set (tests), else the environment's.
    static const DeviceNumberFormat& Of(const Engine* engine);

    // Plain digits with a leading minus, no groups.
    std::string FormatInt(long long value) const;
    // The general format with up to `significantDigits` digits, an exponent form for very large or
    // very small values; the decimal separator is the device's.
    std::string FormatDecimal(double value, int significantDigits = 7) const;

    // Surrounding blanks and a leading sign, then digits only; unset when the text does not parse or
    // leaves the 32-bit range.
    std::optional<int> ParseInt(std::string_view text) const;
    // Surrounding blanks, a leading sign, digits with group separators between whole groups, the
    // decimal separator, an exponent. Unset when the text does not parse or is not finite.
    std::optional<float> ParseFloat(std::string_view text) const;

    // The language's general date and time ("%c") of a moment in universal time, and the same text
    // read back; unset when the text is not a whole date and time of that form.
    std::string FormatDateTime(int64_t utcSeconds) const;
    std::optional<int64_t> ParseDateTime(std::string_view text) const;

private:
    // The integer part's digits when its group separators stand between whole groups.
    std::optional<std::string> Ungrouped(std::string_view integerPart) const;
};

}  // namespace kestrel
