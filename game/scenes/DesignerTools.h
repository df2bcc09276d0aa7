#pragma once
// The "Designer tools" group of the settings panel: the simulator's show button and, in
// development builds, the debug reset, which asks before it deletes anything.
#include "engine/core/GameObject.h"

namespace TovikKestrel {

class GameManager;
class GameSimulator;
class SettingButton;
class UiFactory;

struct DesignerTools {
    // Builds the group at the foot of the settings panel `group` (opened by `settings`).
    static void Build(UiFactory& ui, kestrel::GameObject* group, SettingButton* settings, GameManager* gm,
                      GameSimulator* sim);
};

}  // namespace TovikKestrel
