#pragma once
// The automation dump: the state of the engine, the store and the match as one JSON object. Part of
// the game's stable black-box interface: fields are added, never renamed or removed.
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace kestrel::app {

// "sounds" lists the one-shot sounds played since the previous dump, so a dump takes them.
nlohmann::json StateDump(Engine& engine);

}  // namespace kestrel::app
