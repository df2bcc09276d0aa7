#pragma once
// Dispatches the primary pointer to interface elements: down to the topmost element that handles it,
// up to the element that took the down, click when released over the same element [doc].
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace kestrel {

class EventSystem : public EngineSystem {
public:
    explicit EventSystem(Engine& engine) : engine(engine) {}
    void DispatchInput() override;

    // The topmost active element that takes hits at the point, or null.
    Graphic* HitTest(Vector2 point) const;
    bool IsPointerOverUI() const { return HitTest(engine.input().PointerPosition()) != nullptr; }
    bool IsPointOverUI(Vector2 p) const { return HitTest(p) != nullptr; }
    // Interface elements of active canvases in drawing order (later ones on top). A canvas on a
    // layer that the main camera's culling mask leaves out is skipped, unless a filter is set.
    void ForEachDrawn(const std::function<void(GameObject*)>& visit) const;
    std::function<bool(const Canvas&)> canvasVisible;   // replaces the culling-mask test when set

private:
    template <class Handler>
    static GameObject* HandlerFor(GameObject* hit);
    Engine& engine;
    Ref<GameObject> downTarget;
    Ref<GameObject> clickTarget;
};

}  // namespace kestrel
