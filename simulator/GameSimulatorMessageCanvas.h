#pragma once
// The simulator's small on-screen log: the last four result lines. The first panel made lives
// until the app ends (later copies made by scene loads remove themselves), so its lines carry
// over the level reloads of a simulation.
#include <string>

#include "engine/core/Component.h"

namespace kestrel {
class InputField;
}

namespace TovikKestrel {

class GameSimulatorMessageCanvas : public kestrel::Behaviour<GameSimulatorMessageCanvas> {
public:
    static constexpr int MAX_LINES = 4;

    // The live panel of this engine, or null.
    static GameSimulatorMessageCanvas* instance();

    kestrel::Ref<kestrel::InputField> InputMessage;   // multi-line; shows the log

    void Awake() override;
    // Appends a line; the oldest drops out once there are more than four.
    void log(const std::string& message);
};

}  // namespace TovikKestrel
