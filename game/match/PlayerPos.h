#pragma once
// The stored place of one unit, and the army text: each record a compact JSON object followed by "|".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TovikKestrel {

struct ArmyPiece;

struct PlayerPos {
    int32_t playerId = 0;
    int32_t row = 0;
    int32_t col = 0;
    bool operator==(const PlayerPos&) const = default;

    static std::string ToJson(const std::vector<PlayerPos>& playerPos);
    // Pieces that are empty are skipped; a piece that is not a JSON object is skipped with a log line.
    static std::vector<PlayerPos> FromJson(const std::string& json);
    // Every non-empty piece in order, readable or not, so that what cannot be placed can be kept.
    static std::vector<ArmyPiece> ReadPieces(const std::string& json);
};

// One piece of an army text as stored: its text (without the separator) and, when the piece is a
// JSON object, the place it names. A number beyond 32 bits reads as the nearest 32-bit value, so a
// huge row or column is simply off every board.
struct ArmyPiece {
    std::string text;
    std::optional<PlayerPos> place;
};

}  // namespace TovikKestrel
