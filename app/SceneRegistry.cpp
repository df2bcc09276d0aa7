#include "app/SceneRegistry.h"

#include "engine/ui/Ui.h"
#include "game/scenes/GameScenes.h"
#include "simulator/GameSimulator.h"
#include "simulator/SimulatorPanel.h"

namespace TovikKestrel {

void SceneRegistry::RegisterAll(kestrel::Engine& engine)
{
    engine.scenes().Register(GameScenes::SPLASH_SCENE, GameScenes::BuildSplashScene);
    engine.scenes().Register(GameScenes::GameSceneName(), [](kestrel::Engine& e) {
        GameScenes::GameSceneParts parts = GameScenes::BuildGameScene(e);
        // The simulator's objects come before the tools' dialog, the order the state dump lists.
        GameSimulator* sim = SimulatorPanel::Build(e);
        sim->ShowButton = GameScenes::BuildDesignerTools(e, parts);   // handler attached at scene start
    });
}

}  // namespace TovikKestrel
