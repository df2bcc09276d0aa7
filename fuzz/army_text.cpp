// The stored army text: pieces split by '|', each a JSON object of playerId, row and col. Reading
// any text gives a list; the list written back reads as the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "game/match/PlayerPos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        kestrel::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<TovikKestrel::PlayerPos> army = TovikKestrel::PlayerPos::FromJson(text);
    std::vector<TovikKestrel::PlayerPos> again = TovikKestrel::PlayerPos::FromJson(TovikKestrel::PlayerPos::ToJson(army));
    if (again.size() != army.size())
        std::abort();
    for (std::size_t i = 0; i < army.size(); ++i)
        if (again[i].playerId != army[i].playerId || again[i].row != army[i].row || again[i].col != army[i].col)
            std::abort();
    kestrel::Log::FlushRepeated();
    return 0;
}
