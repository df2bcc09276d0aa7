#pragma once
// Builders for interface elements, used by the scene builders in place of an editor.
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace TovikKestrel {

class UiFactory {
public:
    explicit UiFactory(kestrel::Engine& engine) : engine(engine) {}

    kestrel::GameObject* Canvas(const std::string& name, int sortingOrder);
    // A rectangle holding other elements; a fill makes it drawn, takesHits makes it a blocker.
    kestrel::GameObject* Panel(kestrel::GameObject* parent, const std::string& name, kestrel::Rect rect);
    kestrel::Image* Image(kestrel::GameObject* parent, const std::string& name, kestrel::Rect rect, kestrel::Color color,
                          bool takesHits, const std::string& picture = "");
    kestrel::Text* Text(kestrel::GameObject* parent, const std::string& name, kestrel::Rect rect, const std::string& text,
                        float fontSize, kestrel::Color color = {1, 1, 1, 1});
    // A button with its action bound by name, a background image and an optional label.
    kestrel::Button* Button(kestrel::GameObject* parent, const std::string& name, kestrel::Rect rect, kestrel::Color color,
                            const std::string& actionName, std::function<void()> action,
                            const std::string& label = "", float fontSize = 56);

private:
    kestrel::Engine& engine;
};

}  // namespace TovikKestrel
