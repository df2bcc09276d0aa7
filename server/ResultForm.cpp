/*
 * Turns a posted form body into a typed ResultRecord. ParseUrlEncoded splits and decodes the
 * pairs; ReadResultForm then walks RESULT_FIELDS, finds each field's single value and hands it to
 * the check or parser for its kind. The number parsers test the whole text themselves before
 * from_chars converts it, so trailing characters are refused rather than dropped. Bad input is
 * reported through an empty optional or an error text, not by an exception. FormatDecimal goes the
 * other way, from a double to text.
 */
#include "server/ResultForm.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/text/PercentDecoding.h"

namespace kestrel::results {

namespace {

constexpr std::string_view UNICODE_MINUS = "\xE2\x88\x92";  // U+2212, used by some languages
constexpr std::size_t QUOTED_VALUE_MAX = 60;                 // longer values are cut in messages

// A plain comparison works for bytes above 0x7F too, where std::isdigit is undefined if char is
// signed and negative.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits off a leading sign and reports whether it was a minus.
std::string_view TakeSign(std::string_view text, bool& negative)
{
    negative = false;
    if (text.starts_with(UNICODE_MINUS)) {
        negative = true;
        text.remove_prefix(UNICODE_MINUS.size());
    } else if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // At most one sign is taken: "--5" leaves "-5", which the callers refuse because it does not
    // start with a digit.
    return text;
}

std::size_t CountDigits(std::string_view text, std::size_t from)
{
    // A start at or past the end counts 0, so ParseDecimal may look behind a final separator or
    // exponent letter without a check of its own.
    std::size_t n = 0;
    while (from + n < text.size() && IsDigit(text[from + n]))
        ++n;
    return n;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The leading bits of the first byte give the length; 0 marks a byte that cannot start a
        // character, such as a continuation byte.
        std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4. E2 88 92 starts as 2, becomes 0x88 and ends as 0x2212.
        std::uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        constexpr std::uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string Quoted(std::string_view value)
{
    std::string quoted(1, '\'');
    if (value.size() <= QUOTED_VALUE_MAX)
        return quoted.append(value).append("'");
    // The size is that of the full value: 75 bytes show as the first 60 followed by "...' (75
    // bytes)".
    return quoted.append(value.substr(0, QUOTED_VALUE_MAX)).append("...' (" + std::to_string(value.size()) + " bytes)");
}

}  // namespace

double ResultRecord::Number(std::size_t field) const
{
    if (auto* whole = std::get_if<std::int64_t>(&values[field]))
        return double(*whole);
    // A Text field holds neither number type, so std::get throws std::bad_variant_access here.
    return std::get<double>(values[field]);
}

FormFields ParseUrlEncoded(std::string_view body)
{
    const auto decoded = [](std::string_view text) { return PercentDecoded(text, PlusSign::Space); };
    FormFields fields;
    while (!body.empty()) {
        std::size_t end = body.find('&');
        // The body is split before anything is decoded, so an encoded %26 or %3D stays part of its
        // name or value. Empty pairs are skipped, and repeated names are kept for ReadResultForm
        // to refuse.
        std::string_view pair = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (pair.empty())
            continue;
        // Only the first '=' separates: "a=b=c" gives the value "b=c", and "a" alone gives an
        // empty one.
        std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            fields.emplace_back(decoded(pair), std::string());
        else
            fields.emplace_back(decoded(pair.substr(0, equals)), decoded(pair.substr(equals + 1)));
    }
    return fields;
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text)
{
    bool negative = false;
    std::string_view digits = TakeSign(text, negative);
    if (digits.empty() || CountDigits(digits, 0) != digits.size())
        return std::nullopt;
    // Parse with the sign attached so that the most negative value is in range.
    std::string signedDigits(negative ? "-" : "");
    // A leading '+' is left out, since from_chars does not accept one.
    signedDigits.append(digits);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    // The digits are known to be good here, so this catches overflow: 9223372036854775808 is
    // refused, while the same digits with a minus fit.
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(std::string_view text)
{
    bool negative = false;
    std::string_view rest = TakeSign(text, negative);
    // Checked here rather than left to from_chars, which would also take "inf", "nan" and hex.
    std::size_t integerDigits = CountDigits(rest, 0);
    std::size_t at = integerDigits;
    std::size_t fractionDigits = 0;
    // Traced for "1,5E+07": one integer digit, the comma and one fraction digit bring at to 3, the
    // exponent brings it to 7, the full length, and the value is 15000000.
    if (at < rest.size() && (rest[at] == '.' || rest[at] == ',')) {
        fractionDigits = CountDigits(rest, at + 1);
        at += 1 + fractionDigits;
    }
    // Digits on one side of the separator are enough: ".5" and "5." pass, "." does not.
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    if (at < rest.size() && (rest[at] == 'e' || rest[at] == 'E')) {
        std::size_t exponentStart = at + 1;
        if (exponentStart < rest.size() && (rest[exponentStart] == '+' || rest[exponentStart] == '-'))
            ++exponentStart;
        std::size_t exponentDigits = CountDigits(rest, exponentStart);
        if (exponentDigits == 0)
            return std::nullopt;
        at = exponentStart + exponentDigits;
    }
    // Anything left over refuses the text. "1.234,5" stops at the comma, so a grouped number is
    // never read as a smaller one.
    if (at != rest.size())
        return std::nullopt;

    std::string normal = negative ? "-" : "";
    normal += rest;
    // At most one comma can be left after the checks above, and it is the decimal separator, the
    // one from_chars does not know.
    for (char& c : normal)
        if (c == ',')
            c = '.';
    double value = 0;
    auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (error != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatDecimal(double value)
{
    // Plain digits over the range a person reads at a glance, the shorter exponent form beyond.
    double magnitude = std::abs(value);
    // Zero is named separately because it lies below 1e-5 but should still print as plain digits.
    // NaN and infinity fail both tests and take the general form.
    bool plain = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
    char buffer[64];
    auto [end, error] = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

FormReading ReadResultForm(const FormFields& fields)
{
    ResultRecord record;
    for (std::size_t i = 0; i < RESULT_FIELDS.size(); ++i) {
        const ResultField& field = RESULT_FIELDS[i];
        const std::string* value = nullptr;
        // The scan goes on after a match, so that a second value for the same field is noticed
        // instead of one of the two silently winning.
        for (const auto& [name, text] : fields) {
            if (name != field.name)
                continue;
            if (value)
                return {std::nullopt, "field " + std::string(field.name) + ": given more than once"};
            value = &text;
        }
        if (!value)
            return {std::nullopt, "missing field: " + std::string(field.name)};

        switch (field.kind) {
        case FieldKind::Text:
            // The id is shown on the page and in the export, so it must be text all the way through.
            if (value->empty())
                return {std::nullopt, "field " + std::string(field.name) + ": empty"};
            if (!IsValidUtf8(*value))
                return {std::nullopt, "field " + std::string(field.name) + ": not valid UTF-8"};
            if (value->find('\0') != std::string::npos)
                return {std::nullopt, "field " + std::string(field.name) + ": holds a NUL character"};
            // Each case stores the variant alternative of its kind; the accessors of ResultRecord
            // and the binding in ResultStore::Add rely on that.
            record.values[i] = *value;
            break;
        case FieldKind::WholeNumber:
            if (auto number = ParseWholeNumber(*value)) {
                if (i == FieldIndex("level") && *number < 1)  // levels count from 1; 0 and below are no level
                    return {std::nullopt, "field level: not a level (must be 1 or more): " + Quoted(*value)};
                record.values[i] = *number;
            } else
                return {std::nullopt, "field " + std::string(field.name) + ": not a whole number: " + Quoted(*value)};
            break;
        case FieldKind::Decimal:
            if (auto number = ParseDecimal(*value))
                record.values[i] = *number;
            else
                return {std::nullopt, "field " + std::string(field.name) + ": not a decimal number: " + Quoted(*value)};
            break;
        }
    }
    return {std::move(record), std::string()};
}

}  // namespace kestrel::results
