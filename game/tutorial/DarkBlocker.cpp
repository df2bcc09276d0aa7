/*
 * Remembers one control to leave uncovered and looks up its rectangle afresh on each hit test.
 */
#include "game/tutorial/DarkBlocker.h"

namespace TovikKestrel {

void DarkBlocker::ShowAround(kestrel::GameObject* control)
{
    highlighted = control;
    gameObject()->SetActive(true);
}

void DarkBlocker::Hide()
{
    highlighted = nullptr;
    gameObject()->SetActive(false);
}

std::optional<kestrel::Rect> DarkBlocker::Hole() const
{
    const kestrel::GameObject* control = highlighted.Get();
    // Without a hole every point counts as blocked, so a control that is gone or hidden leaves the
    // whole screen covered.
    if (!control || !control->activeInHierarchy())
        return std::nullopt;
    auto* rect = control->GetComponent<kestrel::UiRect>();
    if (!rect)
        return std::nullopt;
    return rect->ScreenRect();
}

bool DarkBlocker::IsRaycastLocationValid(kestrel::Vector2 screenPoint) const
{
    const std::optional<kestrel::Rect> hole = Hole();
    // False lets the press through to the control.
    return !hole || !hole->Contains(screenPoint);
}

}  // namespace TovikKestrel
