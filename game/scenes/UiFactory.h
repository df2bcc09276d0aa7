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

    // Names and texts are taken by value and moved into the elements: a scene is built from
    // literals and names made on the spot, which are then not copied again.
    kestrel::GameObject* Canvas(std::string name, int sortingOrder);
    // A rectangle holding other elements; it draws nothing.
    kestrel::GameObject* Panel(kestrel::GameObject* parent, std::string name, kestrel::Rect rect);
    // A filled rectangle (with a named picture, if any); with Hits::Take it is a blocker.
    kestrel::Image* Image(kestrel::GameObject* parent, std::string name, kestrel::Rect rect, kestrel::Color color,
                          Hits hits, std::string picture = "");
    kestrel::Text* Text(kestrel::GameObject* parent, std::string name, kestrel::Rect rect, std::string text,
                        float fontSize, kestrel::Color color = {1, 1, 1, 1});
    // A button with its action bound by name, a background image and an optional label.
    kestrel::Button* Button(kestrel::GameObject* parent, std::string name, kestrel::Rect rect, kestrel::Color color,
                            std::string actionName, std::function<void()> action, std::string label = "",
                            float fontSize = 56);

private:
    kestrel::Engine& engine;
};

}  // namespace TovikKestrel
