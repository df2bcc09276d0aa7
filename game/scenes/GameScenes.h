#pragma once
// The scenes of the app, built in code in the place of an editor's scene files.
#include <string>

#include "engine/core/Engine.h"

namespace TovikKestrel {

struct GameScenes {
    static constexpr const char* SPLASH_SCENE = "SplashScene";
    static std::string GameSceneName();   // the per-build game scene name, "LumoMyLevel"
    static void RegisterAll(kestrel::Engine& engine);
    static void BuildSplashScene(kestrel::Engine& engine);
    static void BuildGameScene(kestrel::Engine& engine);
};

}  // namespace TovikKestrel
