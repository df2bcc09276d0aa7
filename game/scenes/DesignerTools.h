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
    // Builds the group in the settings dialog `parent` (opened by `settings`) with its top-left at
    // `at`, and returns the simulator's show button, which the simulator's panel takes over.
    static kestrel::Button* Build(UiFactory& ui, kestrel::GameObject* parent, kestrel::Vector2 at,
                                  SettingButton* settings, GameManager* gm);
};

}  // namespace TovikKestrel
