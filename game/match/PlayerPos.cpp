/*
 * Converts armies between lists of places and the stored text, in which "|" separates small JSON
 * objects. Reading cuts the text at the bars, tries a strict hand-written reader on each piece and
 * turns to the JSON parser only when that one declines. ReadPieces keeps unreadable pieces with an
 * empty place, while FromJson builds on it and drops them with a warning. A change to the format
 * ToJson writes must be matched in ReadWritten, or every piece takes the slower path.
 */
#include "game/match/PlayerPos.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace TovikKestrel {
namespace {

int32_t ReadField(const nlohmann::json& object, const char* key)
{
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return 0;   // a missing key leaves its field at 0
    // The parser holds non-negative integers as unsigned. They are capped before any signed
    // conversion, because a value above the 64-bit signed range would turn negative and end up at
    // the lowest limit; 3000000000 becomes 2147483647.
    if (it->is_number_unsigned())
        return int32_t(std::min<uint64_t>(it->get<uint64_t>(), uint64_t(highest)));
    return int32_t(std::clamp<int64_t>(it->get<int64_t>(), lowest, highest));
}

// The text ToJson writes, read without the JSON parser (every load reads both armies back). Anything
// else (another key order, blanks, more keys, numbers of ten digits or more, leading zeros) is left
// to the parser, which reads what this reads wherever both do.
std::optional<PlayerPos> ReadWritten(std::string_view piece)
{
    // Each successful call removes the prefix and number from the front of piece, so the next call
    // begins where this one stopped.
    const auto field = [&piece](std::string_view prefix, int32_t& out) {
        if (piece.substr(0, prefix.size()) != prefix)
            return false;
        piece.remove_prefix(prefix.size());
        const bool negative = !piece.empty() && piece.front() == '-';
        if (negative)
            piece.remove_prefix(1);
        size_t digits = 0;
        while (digits < piece.size() && digits < 10 && piece[digits] >= '0' && piece[digits] <= '9')
            ++digits;
        // The count above goes up to ten just so that longer numbers can be told apart here. Nine
        // digits give at most 999999999, which fits 32 bits, so the sum below cannot overflow.
        if (digits == 0 || digits > 9 || (digits > 1 && piece.front() == '0'))
            return false;
        int32_t value = 0;
        for (size_t i = 0; i < digits; ++i)
            value = value * 10 + (piece[i] - '0');
        out = negative ? -value : value;
        piece.remove_prefix(digits);
        return true;
    };
    PlayerPos p;
    // The && chain fixes the key order, and the last test demands that nothing but the closing
    // brace is left.
    if (!field("{\"playerId\":", p.playerId) || !field(",\"row\":", p.row) || !field(",\"col\":", p.col) || piece != "}")
        return std::nullopt;
    return p;
}

}  // namespace

std::string PlayerPos::ToJson(const std::vector<PlayerPos>& playerPos)
{
    std::string out;
    out.reserve(playerPos.size() * 40);   // a record is about 35 characters
    for (const PlayerPos& p : playerPos) {
        out += "{\"playerId\":";
        out += std::to_string(p.playerId);
        out += ",\"row\":";
        out += std::to_string(p.row);
        out += ",\"col\":";
        out += std::to_string(p.col);
        out += "}|";
    }
    return out;
}

std::vector<ArmyPiece> PlayerPos::ReadPieces(const std::string& json)
{
    std::vector<ArmyPiece> out;
    size_t start = 0;
    // start may equal the size after a trailing bar, where substr is still valid and yields an
    // empty piece. "A|B|" is cut at 0, 2 and 4, and the last, empty piece is skipped.
    while (start <= json.size()) {
        size_t bar = json.find('|', start);
        std::string piece = json.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!piece.empty()) {
            ArmyPiece read{piece, ReadWritten(piece)};
            if (!read.place) {
                // With exceptions off, broken text yields a discarded value that is not an object,
                // so place stays empty and the piece is still returned with its text.
                nlohmann::json object = nlohmann::json::parse(piece, nullptr, /*allow_exceptions=*/false);
                if (object.is_object())
                    read.place = PlayerPos{ReadField(object, "playerId"), ReadField(object, "row"), ReadField(object, "col")};
            }
            out.push_back(std::move(read));
        }
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

std::vector<PlayerPos> PlayerPos::FromJson(const std::string& json)
{
    std::vector<PlayerPos> out;
    for (const ArmyPiece& piece : ReadPieces(json)) {
        if (piece.place)
            out.push_back(*piece.place);
        else
            kestrel::Log::RepeatedWarning("army piece", "PlayerPos: skipping an army piece that is not a JSON object: " + piece.text);
    }
    return out;
}

}  // namespace TovikKestrel
