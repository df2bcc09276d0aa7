#pragma once
// The balance simulator in the game scene: its component, the settings panel behind a small "SIM"
// button at the top, and the four-line message panel above the banner.
#include "engine/core/Engine.h"

namespace TovikKestrel {

class GameSimulator;

struct SimulatorPanel {
    static GameSimulator* Build(kestrel::Engine& engine);
};

}  // namespace TovikKestrel
