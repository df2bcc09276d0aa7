#include "engine/ui/Ui.h"

#include "engine/core/GameObject.h"

namespace kestrel {

Rect UiRect::ScreenRect() const
{
    Vector2 origin = position;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* r = t->gameObject()->GetComponent<UiRect>()) {
            Rect p = r->ScreenRect();
            origin = origin + Vector2{p.x, p.y};
            break;
        }
    return {origin.x, origin.y, size.x, size.y};
}

void GridLayout::LayoutNow()
{
    int i = 0;
    for (Transform* child : transform().children()) {
        GameObject* o = child->gameObject();
        if (!o->activeSelf())
            continue;
        if (auto* r = o->GetComponent<UiRect>()) {
            int col = columns > 0 ? i % columns : i;
            int row = columns > 0 ? i / columns : 0;
            r->position = {padding.x + col * (cellSize.x + spacing.x), padding.y + row * (cellSize.y + spacing.y)};
            r->size = cellSize;
        }
        ++i;
    }
}

}  // namespace kestrel
