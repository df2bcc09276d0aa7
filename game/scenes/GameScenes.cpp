#include "game/scenes/GameScenes.h"

#include "services/AdsManager.h"
#include "services/StatManager.h"
#include "services/StatManagerConstants.h"
#include "services/TovikSDK.h"

namespace TovikKestrel {

std::string GameScenes::GameSceneName() { return "LumoMyLevel"; }

void GameScenes::RegisterAll(kestrel::Engine& engine)
{
    engine.scenes().Register(SPLASH_SCENE, BuildSplashScene);
    engine.scenes().Register(GameSceneName(), BuildGameScene);
}

void GameScenes::BuildSplashScene(kestrel::Engine& engine)
{
    kestrel::GameObject* root = engine.CreateGameObject("TovikSDK");
    auto* sdk = root->AddComponent<TovikSDK::TovikSDK>();
    sdk->gameSceneName = GameSceneName();
    sdk->statManager = root->AddComponent<TovikSDK::StatManager>();
    root->AddComponent<TovikSDK::StatManagerConstants>();
    // The ads facade shares the service layer's lifetime; it shows nothing until an ad network is
    // chosen at start-up.
    root->AddComponent<TovikSDK::AdsManager>();
}

}  // namespace TovikKestrel
