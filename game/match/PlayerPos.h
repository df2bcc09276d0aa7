#pragma once
// The stored place of one unit, and the army text: each record a compact JSON object followed by "|".
#include <cstdint>
#include <string>
#include <vector>

namespace TovikKestrel {

struct PlayerPos {
    int32_t playerId = 0;
    int32_t row = 0;
    int32_t col = 0;
    bool operator==(const PlayerPos&) const = default;

    static std::string ToJson(const std::vector<PlayerPos>& playerPos);
    // Pieces that are empty are skipped; a piece that is not a JSON object is skipped with a log line.
    static std::vector<PlayerPos> FromJson(const std::string& json);
};

}  // namespace TovikKestrel
