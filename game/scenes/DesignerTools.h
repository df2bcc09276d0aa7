#pragma once
// The "Designer tools" group of the settings panel: the simulator's show button and, in
// development builds, the debug reset, which asks before it deletes anything.
#include "engine/core/GameObject.h"

namespace kestrel {
class Button;
}

namespace TovikKestrel {

class GameManager;
class SettingButton;
class UiFactory;

struct DesignerTools {
    // Builds the group at the foot of the settings panel `group` (opened by `settings`) and returns
    // the simulator's show button, which the simulator's panel takes over.
    static kestrel::Button* Build(UiFactory& ui, kestrel::GameObject* group, SettingButton* settings,
                                  GameManager* gm);
};

}  // namespace TovikKestrel
