#include "game/match/PlayerPos.h"

#include <algorithm>
#include <limits>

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
    if (it->is_number_unsigned())
        return int32_t(std::min<uint64_t>(it->get<uint64_t>(), uint64_t(highest)));
    return int32_t(std::clamp<int64_t>(it->get<int64_t>(), lowest, highest));
}

}  // namespace

std::string PlayerPos::ToJson(const std::vector<PlayerPos>& playerPos)
{
    std::string out;
    for (const PlayerPos& p : playerPos) {
        out += "{\"playerId\":" + std::to_string(p.playerId) + ",\"row\":" + std::to_string(p.row) +
               ",\"col\":" + std::to_string(p.col) + "}|";
    }
    return out;
}

std::vector<ArmyPiece> PlayerPos::ReadPieces(const std::string& json)
{
    std::vector<ArmyPiece> out;
    size_t start = 0;
    while (start <= json.size()) {
        size_t bar = json.find('|', start);
        std::string piece = json.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!piece.empty()) {
            nlohmann::json object = nlohmann::json::parse(piece, nullptr, /*allow_exceptions=*/false);
            ArmyPiece read{piece, std::nullopt};
            if (object.is_object())
                read.place = PlayerPos{ReadField(object, "playerId"), ReadField(object, "row"), ReadField(object, "col")};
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
