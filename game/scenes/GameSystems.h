#pragma once
// The engine systems every game engine runs, in their order within the frame: interface input,
// physics (with the game's collision matrix), animation, then path agents.
#include "engine/core/Engine.h"

namespace TovikKestrel {

struct GameSystems {
    static void AddTo(kestrel::Engine& engine);
};

}  // namespace TovikKestrel
