#pragma once
// The app's scenes by name. The game scene is the game's own builder with the balance simulator
// composed into it: the simulator sits above the game and the game never sees it.
#include "engine/core/Engine.h"

namespace TovikKestrel {

struct SceneRegistry {
    static void RegisterAll(kestrel::Engine& engine);
};

}  // namespace TovikKestrel
