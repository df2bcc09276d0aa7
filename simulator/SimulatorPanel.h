#pragma once
// The balance simulator in the game scene: its component, its settings panel (opened by the show
// button among the designer tools of the game's settings), and the four-line message panel above
// the banner.
#include "engine/core/Engine.h"

namespace TovikKestrel {

class GameSimulator;

struct SimulatorPanel {
    static GameSimulator* Build(kestrel::Engine& engine);
};

}  // namespace TovikKestrel
