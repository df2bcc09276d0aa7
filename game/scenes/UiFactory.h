#pragma once
// Builders for interface elements, used by the scene builders in place of an editor.
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace TovikKestrel {

// Whether an element catches the pointer (a button's background, a blocker, a dim behind a dialog)
// or lets it through to what lies beneath (icons, labels' plates, pictures).
enum class Hits { Pass, Take };

class UiFactory {
public:
    explicit UiFactory(kestrel::Engine& engine) : engine(engine) {}

    kestrel::GameObject* Canvas(const std::string& name, int sortingOrder);
    // A rectangle holding other elements; it draws nothing.
    kestrel::GameObject* Panel(kestrel::GameObject* parent, const std::string& name, kestrel::Rect rect);
    // A filled rectangle (with a named picture, if any); with Hits::Take it is a blocker.
    kestrel::Image* Image(kestrel::GameObject* parent, const std::string& name, kestrel::Rect rect, kestrel::Color color,
                          Hits hits, const std::string& picture = "");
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
