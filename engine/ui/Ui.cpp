/*
 * Resolves rectangles to screen coordinates and places grid children; the grid writes the relative
 * positions that ScreenRect later sums.
 */
#include "engine/ui/Ui.h"

#include "engine/core/GameObject.h"

namespace kestrel {

Rect UiRect::ScreenRect() const
{
    Vector2 origin = position;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* r = t->gameObject()->GetComponent<UiRect>()) {
            // The recursion adds the ancestors further up, so the loop ends at the nearest UiRect.
            Rect p = r->ScreenRect();
            origin = origin + Vector2{p.x, p.y};
            break;
        }
    return {origin.x, origin.y, size.x, size.y};
}

void GridLayout::LayoutNow()
{
    int i = 0;          // place in the current section
    int rowBase = 0;    // rows of the sections before it
    float gap = 0;
    int shown = 0;
    for (Transform* child : transform().children()) {
        GameObject* o = child->gameObject();
        if (!o->activeSelf())
            continue;
        // With i at 0 the break would fall on the first shown child, and no row or gap is added.
        if (shown++ == sectionBreak && i > 0) {
            // Rounds up to whole rows: 4 children in 3 columns take (4 + 2) / 3 = 2.
            rowBase += columns > 0 ? (i + columns - 1) / columns : 1;
            i = 0;
            gap += sectionGap;
        }
        if (auto* r = o->GetComponent<UiRect>()) {
            int col = columns > 0 ? i % columns : i;
            int row = rowBase + (columns > 0 ? i / columns : 0);
            r->position = {padding.x + col * (cellSize.x + spacing.x), padding.y + gap + row * (cellSize.y + spacing.y)};
            r->size = cellSize;
        }
        // A shown child without a UiRect still uses up a cell.
        ++i;
    }
}

}  // namespace kestrel
