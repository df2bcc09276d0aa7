/*
 * Turns pointer presses and releases into calls on the handlers of interface elements. Hits follow
 * the drawing order: canvases are sorted, each tree is walked parent first, and the hit test keeps
 * the last match, so the element seen on top is the one pressed. A press stores its targets in
 * downTarget and clickTarget; the release reads them to end the press and to decide on a click,
 * then clears them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/render/Camera.h"

namespace kestrel {
namespace {

// A child is visited after its parent and so lies over it; an inactive object hides its whole
// subtree.
void VisitElements(GameObject* o, const std::function<void(GameObject*)>& visit)
{
    if (!o->activeSelf())
        return;
    visit(o);
    std::vector<Transform*> kids = o->transform().children();
    for (Transform* child : kids)
        VisitElements(child->gameObject(), visit);
}

// A snapshot of the object's components, so a handler may add or remove components.
std::vector<Component*> Snapshot(GameObject* o)
{
    std::vector<Component*> v;
    for (const auto& p : o->Components())
        v.push_back(p.get());
    return v;
}

// One enabled filter that refuses the point is enough to let the pointer through; an object
// without filters passes.
bool PassesFilters(GameObject* o, Vector2 point)
{
    for (const auto& c : o->Components())
        if (auto* filter = dynamic_cast<const RaycastFilter*>(c.get()); filter && c->enabled() &&
                                                                        !filter->IsRaycastLocationValid(point))
            return false;
    return true;
}

}  // namespace

void EventSystem::ForEachDrawn(const std::function<void(GameObject*)>& visit) const
{
    std::vector<Canvas*> canvases;
    engine.ForEachObject([&](GameObject* o) {
        if (auto* c = o->GetComponent<Canvas>(); c && o->activeInHierarchy() && c->enabled())
            canvases.push_back(c);
    });
    // Stable, so canvases of equal order stay as the engine lists them: orders 1, 0, 1 are drawn
    // second, first, third.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // The main camera's culling mask hides canvases on layers it does not see, for drawing and for
    // hits alike, so a hidden screen is never pressed [ours].
    const Camera* camera = canvasVisible ? nullptr : Camera::Main(engine);
    for (Canvas* c : canvases) {
        // A filter, when set, decides alone. With neither a filter nor a main camera no canvas is
        // skipped.
        if (canvasVisible ? !canvasVisible(*c) : camera && !camera->SeesLayer(c->gameObject()->layer))
            continue;
        VisitElements(c->gameObject(), visit);
    }
}

Graphic* EventSystem::HitTest(Vector2 point) const
{
    Graphic* top = nullptr;
    ForEachDrawn([&](GameObject* o) {
        for (Graphic* g : o->GetComponents<Graphic>()) {
            if (!g->takesHits || !g->enabled())
                continue;
            auto* r = o->GetComponent<UiRect>();
            if (r && r->ScreenRect().Contains(point) && PassesFilters(o, point))
                top = g;   // later in drawing order is on top
        }
    });
    return top;
}

// Climbs from the hit object to the nearest one with an enabled component of the handler type, so
// a press on a picture inside a button reaches the button.
template <class Handler>
GameObject* EventSystem::HandlerFor(GameObject* hit)
{
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->Components())
            if (dynamic_cast<Handler*>(c.get()) && c->enabled())
                return t->gameObject();
    return nullptr;
}

// Down is handled before up, so a press and release that arrive in the same call still make a
// click.
void EventSystem::DispatchInput()
{
    Input& in = engine.input();
    PointerEvent e{in.PointerPosition()};
    if (in.RawPointerDown()) {
        Graphic* hit = HitTest(e.position);
        GameObject* hitObject = hit ? hit->gameObject() : nullptr;
        GameObject* down = HandlerFor<PointerDownHandler>(hitObject);
        downTarget = down;
        // Looked up apart from the down target, as the two can differ: an input field takes clicks
        // only, so the down goes on to an ancestor that handles it, if there is one.
        clickTarget = HandlerFor<PointerClickHandler>(hitObject);
        if (down)
            for (Component* c : Snapshot(down))
                if (auto* h = dynamic_cast<PointerDownHandler*>(c))
                    h->OnPointerDown(e);
    }
    if (in.RawPointerUp()) {
        // Sent wherever the pointer is now, so a button left while held still drops its pressed
        // state.
        if (GameObject* up = downTarget.Get())
            for (Component* c : Snapshot(up))
                if (auto* h = dynamic_cast<PointerUpHandler*>(c))
                    h->OnPointerUp(e);
        // Tested afresh after the up handlers, which may have changed what is shown.
        Graphic* hit = HitTest(e.position);
        GameObject* releasedOn = HandlerFor<PointerClickHandler>(hit ? hit->gameObject() : nullptr);
        if (GameObject* pressed = clickTarget.Get(); pressed && pressed == releasedOn && pressed->activeInHierarchy()) {
            for (Component* c : Snapshot(pressed))
                if (auto* h = dynamic_cast<PointerClickHandler*>(c))
                    h->OnPointerClick(e);
        }
        downTarget = nullptr;
        clickTarget = nullptr;
    }
}

}  // namespace kestrel
