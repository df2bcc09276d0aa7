#include "game/match/NumberFormat.h"

#include <array>
#include <cmath>

#include "game/balance/BalanceMath.h"

namespace TovikKestrel {

namespace {

// Exponent 3 * (i + 1) for entry i. Eight to a row: the seven letters, each followed from the
// second row on by "P" and from the third row on by the row's number, then the row's "P".
constexpr std::array<const char*, 47> UNIT_SUFFIXES = {
    "K",   "M",   "B",   "T",   "Q",   "S",   "X",   "P",
    "KP",  "MP",  "BP",  "TP",  "QP",  "SP",  "XP",  "P2",
    "KP2", "MP2", "BP2", "TP2", "QP2", "SP2", "XP2", "P3",
    "KP3", "MP3", "BP3", "TP3", "QP3", "SP3", "XP3", "P4",
    "KP4", "MP4", "BP4", "TP4", "QP4", "SP4", "XP4", "P5",
    "KP5", "MP5", "BP5", "TP5", "QP5", "SP5", "XP5",
};

constexpr std::array<const char*, 9> CARD_SUFFIXES = {"", "K", "M", "B", "T", "Q", "S", "X", "P"};

}  // namespace

std::string GetUnitChar(int unit)
{
    if (unit < 3 || unit % 3 != 0)
        return "";
    const int index = unit / 3 - 1;
    if (index >= static_cast<int>(UNIT_SUFFIXES.size()))
        return "";
    return UNIT_SUFFIXES[index];
}

std::string FormatAmount(float value, int unit)
{
    return std::to_string(RoundToInt32(value)) + GetUnitChar(unit);
}

std::string FormatCardFigure(float value)
{
    size_t divisions = 0;
    // [ours] An infinite figure never shrinks; it is shown saturated rather than looping forever.
    if (!std::isinf(value)) {
        while (value > 10000.0f) {
            value /= 1000.0f;
            ++divisions;
        }
    }
    const char* suffix = divisions < CARD_SUFFIXES.size() ? CARD_SUFFIXES[divisions] : "";
    return std::to_string(RoundToInt32(value)) + suffix;
}

}  // namespace TovikKestrel
