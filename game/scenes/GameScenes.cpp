/*
 * Registers the splash and game scene builders with the engine under their names, the game scene's
 * taken from TovikAppInfo.
 */
#include "game/scenes/GameScenes.h"

#include "services/StatManagerConstants.h"

namespace TovikKestrel {

std::string GameScenes::GameSceneName() { return TovikSDK::TovikAppInfo::StartSceneName; }

void GameScenes::RegisterAll(kestrel::Engine& engine)
{
    engine.scenes().Register(SPLASH_SCENE, BuildSplashScene);
    engine.scenes().Register(GameSceneName(), BuildGameScene);
}

}  // namespace TovikKestrel
