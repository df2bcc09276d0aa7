#pragma once
// The record the balance simulator posts for every won level: its 31 fields in the order the game
// sends them, and the reading of a posted form into typed values. Numbers arrive in the device's
// number format, so a decimal may be written with a comma ("0,9") and in exponent form ("1,5E+07").
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrel::results {

enum class FieldKind { Text, WholeNumber, Decimal };

struct ResultField {
    std::string_view name;  // exactly as the game spells it, lower-case initials included
    FieldKind kind;
};

inline constexpr std::size_t RESULT_FIELD_COUNT = 31;

inline constexpr std::array<ResultField, RESULT_FIELD_COUNT> RESULT_FIELDS = {{
    {"TestRunId", FieldKind::Text},
    {"testRun", FieldKind::WholeNumber},
    {"level", FieldKind::WholeNumber},
    {"FriendHealth", FieldKind::Decimal},
    {"EnemyHealth", FieldKind::Decimal},
    {"trialNumber", FieldKind::WholeNumber},
    {"levelDuration", FieldKind::WholeNumber},
    {"UnlockedPlayers", FieldKind::WholeNumber},
    {"PlayerCoins", FieldKind::Decimal},
    {"PlayerUnit", FieldKind::WholeNumber},
    {"MaxLevel", FieldKind::WholeNumber},
    {"MaxTestRun", FieldKind::WholeNumber},
    {"FastForwardSpeed", FieldKind::WholeNumber},
    {"BuyAttackerChance", FieldKind::Decimal},
    {"BuyShooterChance", FieldKind::Decimal},
    {"MergeChance", FieldKind::Decimal},
    {"MoveChance", FieldKind::Decimal},
    {"NextRequireFactor", FieldKind::Decimal},
    {"NextPlayerFactor", FieldKind::Decimal},
    {"EnemyHealthMode", FieldKind::WholeNumber},
    {"NextLevelEnemyHealthFactor", FieldKind::Decimal},
    {"NextLevelEnemyHealthVariant", FieldKind::Decimal},
    {"EnemyHealthAdjustFactor", FieldKind::Decimal},
    {"LevelBonusChance", FieldKind::Decimal},
    {"levelBonusMultiply", FieldKind::Decimal},
    {"DefaultShooterHealth", FieldKind::WholeNumber},
    {"DefaultShooterAttack", FieldKind::WholeNumber},
    {"DefaultShooterCoin", FieldKind::WholeNumber},
    {"DefaultAttackerHealth", FieldKind::WholeNumber},
    {"DefaultAttackerAttack", FieldKind::WholeNumber},
    {"DefaultAttackerCoin", FieldKind::WholeNumber},
}};

// Position of a field in RESULT_FIELDS; a name that is not there fails to compile where it is
// used in a constant expression.
consteval std::size_t FieldIndex(std::string_view name)
{
    for (std::size_t i = 0; i < RESULT_FIELDS.size(); ++i)
        if (RESULT_FIELDS[i].name == name)
            return i;
    throw "not a result field";
}

// The settings of the simulator and the balance parameters in force, as the run's page lists them.
inline constexpr std::size_t FIRST_SETTING_FIELD = FieldIndex("MaxLevel");
inline constexpr std::size_t FIRST_BALANCE_FIELD = FieldIndex("NextRequireFactor");

// One field's value: text for Text, int64 for WholeNumber, double for Decimal.
using FieldValue = std::variant<std::string, std::int64_t, double>;

struct ResultRecord {
    std::array<FieldValue, RESULT_FIELD_COUNT> values;  // in RESULT_FIELDS order, each of its kind

    const std::string& Text(std::size_t field) const { return std::get<std::string>(values[field]); }
    std::int64_t Whole(std::size_t field) const { return std::get<std::int64_t>(values[field]); }
    double Decimal(std::size_t field) const { return std::get<double>(values[field]); }
    // A whole number or a decimal as a double, for charts.
    double Number(std::size_t field) const;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Name-value pairs of an application/x-www-form-urlencoded body, in order, '+' and %XX decoded.
// A '%' not followed by two hex digits is kept as written.
FormFields ParseUrlEncoded(std::string_view body);

// Plain decimal text with an optional sign ('-', '+' or the Unicode minus U+2212).
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);
// A finite decimal: optional sign, digits with at most one '.' or ',' as the decimal separator,
// optional exponent (e or E, optional sign, digits). No grouping, no spaces, no NaN or infinity.
std::optional<double> ParseDecimal(std::string_view text);
// The shortest text that reads back as the same double, '.' as separator: "0.9", "15000000",
// "0.000025"; an exponent only beyond 1e15 or below 1e-5 ("1e+20").
std::string FormatDecimal(double value);

struct FormReading {
    std::optional<ResultRecord> record;  // set when the form was good
    std::string error;                   // otherwise what is wrong, naming the field
};

// Checks that every field is present once with a value of its kind; fields the record does not
// know are ignored. Reports the first problem in field order.
FormReading ReadResultForm(const FormFields& fields);

}  // namespace kestrel::results
