// The stored unlocked list: ids split by ','. Any text is read without a fault, however long, and
// an id written into it is found whatever surrounds it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/match/GameManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kestrel::Engine* engine = [] {
        kestrel::Log::SetStderrEnabled(false);
        return new kestrel::Engine();
    }();
    kestrel::Engine::Scope scope(*engine);
    std::string list(reinterpret_cast<const char*>(data), size);
    engine->prefs().SetString("UnlockedPlayers", list);
    TovikKestrel::GameManager::isPlayerUnlocked(201);
    engine->prefs().SetString("UnlockedPlayers", list + ",4242");
    if (!TovikKestrel::GameManager::isPlayerUnlocked(4242))
        std::abort();
    kestrel::Log::FlushRepeated();
    return 0;
}
