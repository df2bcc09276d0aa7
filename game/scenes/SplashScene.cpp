// The splash scene: the service layer's root with its managers, and the loading bar over the
// title artwork (which the view draws behind the interface).
#include "game/scenes/GameScenes.h"
#include "game/scenes/UiFactory.h"
#include "services/AdsManager.h"
#include "services/InAppReviewManager.h"
#include "services/RandomSplashImage.h"
#include "services/StatManager.h"
#include "services/StatManagerConstants.h"
#include "services/TovikSDK.h"
#include "services/TovikSDKSplashScene.h"

namespace TovikKestrel {

void GameScenes::BuildSplashScene(kestrel::Engine& engine)
{
    kestrel::GameObject* root = engine.CreateGameObject("TovikSDK");
    auto* sdk = root->AddComponent<TovikSDK::TovikSDK>();
    sdk->statManager = root->AddComponent<TovikSDK::StatManager>();
    root->AddComponent<TovikSDK::StatManagerConstants>();
    sdk->adsManager = root->AddComponent<TovikSDK::AdsManager>();
    sdk->inAppReviewManager = root->AddComponent<TovikSDK::InAppReviewManager>();   // its start counts app starts

    UiFactory ui(engine);
    kestrel::GameObject* canvas = ui.Canvas("SplashCanvas", 0);
    const kestrel::Rect bar{190, 1470, 700, 56};
    kestrel::Image* background = ui.Image(canvas, "SplashLoadingBarBackground", bar, {1, 1, 1, 1}, Hits::Pass, "splashbar:gold");
    background->color = {0.25f, 0.27f, 0.35f, 0.9f};   // the picture, dimmed, shows the way still to go
    kestrel::Image* slider = ui.Image(canvas, "SplashLoadingBar", bar, {1, 1, 1, 1}, Hits::Pass, "splashbar:gold");
    slider->fillMethod = kestrel::Image::FillMethod::Horizontal;
    ui.Text(canvas, "SplashLoadingText", {0, 1540, 1080, 70}, "Loading...", 44, {1, 1, 1, 0.8f});

    kestrel::GameObject* controller = engine.CreateGameObject("SplashScene");
    auto* splash = controller->AddComponent<TovikSDK::TovikSDKSplashScene>();
    splash->slider = slider;
    auto* images = controller->AddComponent<TovikSDK::RandomSplashImage>();
    images->SplashImages = {"splashbar:gold", "splashbar:ember", "splashbar:leaf"};
    images->SliderForeground = slider;
    images->SliderBackground = background;
}

}  // namespace TovikKestrel
