#pragma once
// The scenes of the app, built in code in the place of an editor's scene files. The app's scene
// registry names them and composes the designer's simulator into the game scene.
#include <string>

#include "engine/core/Engine.h"

namespace kestrel {
class Button;
}

namespace TovikKestrel {

class GameManager;
class SettingButton;

struct GameScenes {
    // What the designer tools of a built game scene hang on.
    struct GameSceneParts {
        GameManager* manager = nullptr;    // the scene's match controller
        SettingButton* settings = nullptr; // the settings button whose panel holds the tools
        kestrel::GameObject* settingsPanel = nullptr;   // the dialog in that panel, where the tools go
    };

    static constexpr const char* SPLASH_SCENE = "SplashScene";
    static std::string GameSceneName();   // the per-build game scene name, "LumoMyLevel"
    static void BuildSplashScene(kestrel::Engine& engine);
    static GameSceneParts BuildGameScene(kestrel::Engine& engine);
    // The designer tools at the foot of the settings panel; returns the simulator's show button.
    static kestrel::Button* BuildDesignerTools(kestrel::Engine& engine, const GameSceneParts& parts);
};

}  // namespace TovikKestrel
