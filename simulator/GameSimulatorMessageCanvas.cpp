#include "simulator/GameSimulatorMessageCanvas.h"

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace TovikKestrel {

GameSimulatorMessageCanvas* GameSimulatorMessageCanvas::instance()
{
    kestrel::Engine* e = kestrel::Engine::CurrentOrNull();
    return e ? e->Instance<GameSimulatorMessageCanvas>() : nullptr;
}

void GameSimulatorMessageCanvas::Awake()
{
    kestrel::Engine& e = engine();
    if (e.Instance<GameSimulatorMessageCanvas>()) {
        e.Destroy(gameObject());   // a scene load made another; the first one keeps the lines
        return;
    }
    e.SetInstance<GameSimulatorMessageCanvas>(this);
    e.DontDestroyOnLoad(gameObject());
}

void GameSimulatorMessageCanvas::log(const std::string& message)
{
    kestrel::InputField* field = InputMessage.Get();
    if (!field)
        return;
    std::string shown = field->text;
    // More than three lines already: the oldest goes, so four remain with the new one.
    size_t pieces = 1;
    for (char c : shown)
        pieces += c == '\n';
    if (pieces > 3)
        shown.erase(0, shown.find('\n') + 1);
    field->SetText(shown + "\n" + message);
}

}  // namespace TovikKestrel
