#include "game/match/PlayerPos.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace TovikKestrel {
namespace {

int32_t ReadField(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return 0;   // a missing key leaves its field at 0
    return it->get<int32_t>();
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

std::vector<PlayerPos> PlayerPos::FromJson(const std::string& json)
{
    std::vector<PlayerPos> out;
    size_t start = 0;
    while (start <= json.size()) {
        size_t bar = json.find('|', start);
        std::string piece = json.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!piece.empty()) {
            nlohmann::json object = nlohmann::json::parse(piece, nullptr, /*allow_exceptions=*/false);
            if (object.is_object())
                out.push_back({ReadField(object, "playerId"), ReadField(object, "row"), ReadField(object, "col")});
            else
                kestrel::Log::Warning("PlayerPos: skipping an army piece that is not a JSON object: " + piece);
        }
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

}  // namespace TovikKestrel
